// Recording into the current pattern: notes and knob moves captured on the
// audio thread and queued for the message thread to write.
#include "plugin/BlockPipeline.h"

#include <algorithm>
#include <cmath>

namespace
{
// Folds a position past the loop end back into the loop: with a loop from 4 to 8, 9.5 becomes 4 +
// fmod(5.5, 4) = 5.5. An empty or reversed loop leaves the position as it is, because fmod by zero
// would give NaN.
double wrapIntoLoop(double position, double loopStart, double loopEnd)
{
    const double length = loopEnd - loopStart;
    if (length <= 0.0)
        return position;
    return loopStart + std::fmod(position - loopStart, length);
}
} // namespace

// Accepts a note-on only while recording and returns true only if it was queued. takeLiveCapture
// drains the queue and supplies the position, which is not known here.
bool KIVStudioProcessor::queueLivePatternNote(int part, int note)
{
    if (note < 0 || note > 127 || part < 0 || part >= kiv::plugin::kParts || ! status.recording.load())
        return false;
    if (! liveNotes.push({ part, note, false }))
    {
        kiv::plugin::saturatingIncrement(status.recordQueueOverflow);
        return false;
    }
    return true;
}

void KIVStudioProcessor::resetHeldPatternNotes()
{
    for (auto& part : heldNotes)
        for (auto& held : part)
            held = {};
    lastHeldNote.fill(-1);
}

// Hands a record to the message thread and wakes it. When the queue is full the record is dropped
// and counted, so the audio thread never waits.
void KIVStudioProcessor::queueNoteRecord(const kiv::plugin::NoteRecord& record)
{
    if (! noteRecords.push(record))
    {
        kiv::plugin::saturatingIncrement(status.recordQueueOverflow);
        return;
    }
    requestAsyncUpdate();
}

// A note-on queues a record at once, with its end still 0. For a synth part it also remembers the
// start, and the matching note-off queues a second record with the same start and the measured
// end. Drum parts have no held length, so their note-offs do nothing.
void KIVStudioProcessor::capturePatternNote(int part, int note, bool isOff, int pattern, double position,
                                            std::uint64_t sampleTime, double tempo, const kiv::seq::Store* playing)
{
    if (! status.recording.load() || pattern < 0 || pattern >= kiv::seq::kPatterns || part < 0
        || part >= kiv::plugin::kParts || playing == nullptr || settings.songMode.load())
        return;

    // A note-off without a note number ends the part's most recently held note.
    if (isOff && note < 0)
        note = lastHeldNote[static_cast<std::size_t>(part)];
    // A note-off without a held note (-1 stays -1) must never index the table.
    if (note < 0 || note > 127)
        return;

    auto& held = heldNotes[static_cast<std::size_t>(part)][static_cast<std::size_t>(note)];
    if (isOff)
    {
        if (part < kiv::plugin::kFirstSynthPart || held.pattern < 0)
            return;
        // The length belongs to the pattern in which the note began, even if another one plays by
        // now.
        const double stepQuarters = playing->patternForPlay(held.pattern).stepQuarters();
        // The min keeps the unsigned subtraction from wrapping when the start lies after the
        // current time; the elapsed time is then zero.
        const double elapsed = static_cast<double>(sampleTime - std::min(sampleTime, held.startSample));
        // 24000 samples at 48 kHz and 120 BPM are one quarter, so steps of 0.25 quarters give 4
        // steps. The next line keeps the length between a quarter step and 128 steps, and turns a
        // non-finite result into the minimum.
        double steps = elapsed * tempo / (sampleRate * 60.0 * stepQuarters);
        steps = std::isfinite(steps) ? std::clamp(steps, 0.25, 128.0) : 0.25;
        queueNoteRecord({ held.pattern, part, held.note, held.start, held.start + steps * stepQuarters, true });
        held = {};
        // With overlapping notes, ending the older one must not forget the newer.
        if (lastHeldNote[static_cast<std::size_t>(part)] == note)
            lastHeldNote[static_cast<std::size_t>(part)] = -1;
        return;
    }

    // Only note-ons need a valid position; a note-off works from the stored start and the sample
    // clock.
    if (! std::isfinite(position))
        return;
    queueNoteRecord({ pattern, part, note, position, 0.0, false });
    if (part >= kiv::plugin::kFirstSynthPart)
    {
        held = { pattern, note, position, sampleTime };
        lastHeldNote[static_cast<std::size_t>(part)] = note;
    }
}

// Position in quarters at sample n. Under the host it is the block's position plus the quarters n
// samples last; otherwise step 6 at phase 0.5 with steps of 0.25 quarters gives 1.625. The second
// path dereferences block.store, so callers check it for null first.
double KIVStudioProcessor::capturePosition(const Block& block, int n, bool wrapLoop) const
{
    if (block.hostSync)
    {
        double position = block.hostPpq + n * block.hostBpm / (sampleRate * 60.0);
        if (wrapLoop && block.looping && position >= block.loopEnd)
            position = wrapIntoLoop(position, block.loopStart, block.loopEnd);
        return position;
    }
    return (playback.step + playback.phase) * block.store->patternForPlay(playback.pattern).stepQuarters();
}

void KIVStudioProcessor::takeLiveCapture(Block& block, int n)
{
    kiv::plugin::LiveNote live;
    while (liveNotes.pop(live))
    {
        // Notes that cannot be recorded are still popped, so they do not turn up later at a wrong
        // position.
        if (! block.patternMode || block.store == nullptr)
            continue;
        const double tempo = block.hostSync ? block.hostBpm : block.blockTempo;
        // Adding n to the running sample clock lets a note's length be measured across block
        // borders.
        capturePatternNote(live.part, live.note, live.isOff, playback.pattern, capturePosition(block, n, true),
                           sampleClock + static_cast<std::uint64_t>(n), tempo, block.store);
    }
}

void KIVStudioProcessor::takeKnobCapture(Block& block)
{
    kiv::plugin::KnobMove move;
    while (knobMoves.pop(move))
    {
        if (! block.patternMode || block.store == nullptr || ! status.recording.load())
            continue;
        const auto& pattern = block.store->patternForPlay(playback.pattern);
        const int count = pattern.timelineLength();
        const double stepQuarters = pattern.stepQuarters();
        if (count <= 0)
            continue;
        const double position = capturePosition(block, block.sample, false);
        // Rounds to the nearest step: at 0.25 quarters per step, position 1.15 is 4.6 steps and
        // lands on step 5.
        const double nearest = std::floor(position / stepQuarters + 0.5);
        if (! std::isfinite(nearest))
            continue;
        // Brings the step into the pattern: with 16 steps, 16 becomes 0. fmod keeps the sign, so a
        // host position before zero needs the correction below, which turns -1 into 15.
        double wrapped = std::fmod(nearest, static_cast<double>(count));
        if (wrapped < 0.0)
            wrapped += count;
        const int step = pattern.storageIndex(static_cast<int>(wrapped));
        if (step < 0)
            continue;
        if (! motionRecords.push({ playback.pattern, move.part, move.parameter, step, move.value }))
            kiv::plugin::saturatingIncrement(status.recordQueueOverflow);
        requestAsyncUpdate();
    }
}

void KIVStudioProcessor::recordUiKnob(int part, int parameter, float value)
{
    // While a song pass records, a knob move becomes a song event; a synth
    // part's own parameters are told apart from the MIDI parameter numbers.
    if (settings.songMode.load() && songCapture.isArmed())
    {
        // Synth parameter 5 is stored as 3005, while 21 and above keep their numbers.
        const bool synthParameter = part > kiv::seq::kLastDrumPart && parameter < 21;
        captureSongEvent(kiv::song::EventType::Knob, part, synthParameter ? parameter + 3000 : parameter, value);
        return;
    }

    // Otherwise, while recording, it becomes pattern motion.
    if (! status.recording.load() || ! std::isfinite(value))
        return;

    // Translates the panel's numbering into a motion part and parameter. Accent parts use
    // parameter 0, drum parameters from 1000 lose that offset (1007 becomes 7), and controls
    // without a part are recorded only if listed below. Other combinations pass unchanged.
    int target = part;
    int motionParameter = parameter;
    if (part == kiv::seq::kDrumAccentPart || part == kiv::seq::kSynthAccentPart)
        motionParameter = 0;
    else if (part >= 0 && part < kiv::plugin::kDrumParts && parameter >= 1000)
        motionParameter = parameter - 1000;
    else if (part < 0)
    {
        switch (parameter)
        {
            case 1023: target = 16; motionParameter = 1; break;
            case 1024: target = 16; motionParameter = 2; break;
            case 1027: target = 17; motionParameter = 1; break;
            case 1028: target = 17; motionParameter = 2; break;
            case 1031: target = 18; motionParameter = 1; break;
            case 1032: target = 18; motionParameter = 2; break;
            default: return;
        }
    }

    // Only the part chosen for motion recording is captured; moves of other parts are ignored.
    if (target != settings.motionRecordPart.load() || motionParameter < 0 || motionParameter >= 128)
        return;
    // Motion values are whole numbers from 0 to 127, so 63.5 is stored as 64.
    const int v = std::clamp(static_cast<int>(std::lround(value)), 0, 127);
    if (! knobMoves.push({ target, motionParameter, v }))
        kiv::plugin::saturatingIncrement(status.recordQueueOverflow);
}

// Key presses, keyboard notes and tempo changes are recorded only into songs.
void KIVStudioProcessor::recordUiAction(int part, int parameter, float value)
{
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Key, part, parameter, value);
}

void KIVStudioProcessor::recordUiKeyboard(int part, int note)
{
    // The note number travels as the event's value; the parameter is unused and stays 0.
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Keyboard, part, 0, static_cast<float>(note));
}

void KIVStudioProcessor::recordUiTempo(float tempo)
{
    // A tempo change belongs to no part, hence -1.
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Tempo, -1, 0, tempo);
}
