// Recording into the current pattern, on the audio thread: notes and knob
// moves captured at their sample and queued for the message thread to write.
#include "core/Block.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

namespace
{
// Folds a position past the loop's end back into it: with a loop from 4 to 8, position 10 becomes
// 4 + fmod(6, 4) = 6. An empty or reversed loop returns the position unchanged, as fmod by zero
// would give NaN. Positions before the start are not folded in; capturePosition calls this only
// from the loop's end onwards.
double wrapIntoLoop(double position, double loopStart, double loopEnd)
{
    const double length = loopEnd - loopStart;
    if (length <= 0.0)
        return position;
    return loopStart + std::fmod(position - loopStart, length);
}
} // namespace

// Forgets the held notes without queuing their ends, so a later note-off finds nothing to
// complete.
void Instrument::resetHeldPatternNotes()
{
    for (auto& part : heldNotes)
        for (auto& held : part)
            held = {};
    lastHeldNote.fill(-1);
}

// Never waits for room: when the queue is full the record is dropped and counted.
void Instrument::queueNoteRecord(const NoteRecord& record)
{
    if (! noteRecords.push(record))
    {
        saturatingIncrement(status.recordQueueOverflow);
        return;
    }
    requestAsyncUpdate();
}

// A note-on is queued at once. For synth parts it is also kept in heldNotes, so that the note-off
// can queue a second record with the same start and the measured end.
void Instrument::capturePatternNote(int part, int note, bool isOff, int pattern, double position,
                                    std::uint64_t sampleTime, double tempo, const kiv::seq::Store* playing)
{
    if (! status.recording.load() || pattern < 0 || pattern >= kiv::seq::kPatterns || part < 0 || part >= kParts
        || playing == nullptr || settings.songMode.load())
        return;

    // A release may come without a note number; it then ends the part's latest held note.
    if (isOff && note < 0)
        note = lastHeldNote[static_cast<std::size_t>(part)];
    // A note-off without a held note (-1 stays -1) must never index the table.
    if (note < 0 || note > 127)
        return;

    auto& held = heldNotes[static_cast<std::size_t>(part)][static_cast<std::size_t>(note)];
    if (isOff)
    {
        // Drum hits have no recorded length, and an empty slot means no note-on was captured for
        // this note.
        if (part < kFirstSynthPart || held.pattern < 0)
            return;
        const double stepQuarters = playing->patternForPlay(held.pattern).stepQuarters();
        // The min keeps the unsigned subtraction from wrapping round to a huge length if the start
        // lies after sampleTime.
        const double elapsed = static_cast<double>(sampleTime - std::min(sampleTime, held.startSample));
        // Length comes from the sample clock, so a loop jump during the note does not distort it.
        // At 120 BPM, 48000 Hz and 0.25-quarter steps, 12000 samples make 12000 * 120 / 720000 = 2
        // steps.
        double steps = elapsed * tempo / (sampleRate * 60.0 * stepQuarters);
        steps = std::isfinite(steps) ? std::clamp(steps, 0.25, 128.0) : 0.25;
        queueNoteRecord({ held.pattern, part, held.note, held.start, held.start + steps * stepQuarters, true });
        held = {};
        if (lastHeldNote[static_cast<std::size_t>(part)] == note)
            lastHeldNote[static_cast<std::size_t>(part)] = -1;
        return;
    }

    if (! std::isfinite(position))
        return;
    queueNoteRecord({ pattern, part, note, position, 0.0, false });
    if (part >= kFirstSynthPart)
    {
        held = { pattern, note, position, sampleTime };
        lastHeldNote[static_cast<std::size_t>(part)] = note;
    }
}

// Position in quarter notes at sample n. Without host sync it reads block.store, so callers must
// have ruled out a null store.
double Instrument::capturePosition(const Block& block, int n, bool wrapLoop) const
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

void Instrument::takeLiveCapture(Block& block, int n)
{
    LiveNote live;
    while (liveNotes.pop(live))
    {
        // The entry is already popped, so notes played outside pattern mode are discarded and
        // cannot turn up in a later recording.
        if (! block.patternMode || block.store == nullptr)
            continue;
        const double tempo = block.hostSync ? block.hostBpm : block.blockTempo;
        capturePatternNote(live.part, live.note, live.isOff, playback.pattern, capturePosition(block, n, true),
                           sampleClock + static_cast<std::uint64_t>(n), tempo, block.store);
    }
}

void Instrument::takeKnobCapture(Block& block)
{
    KnobMove move;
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
        // Rounds to the nearest step: 1.6 quarters with 0.25-quarter steps is 6.4, hence step 6.
        const double nearest = std::floor(position / stepQuarters + 0.5);
        if (! std::isfinite(nearest))
            continue;
        // In a 16-step pattern step 16 wraps to 0 and, as fmod keeps the sign, a host position
        // before zero such as step -1 is lifted to 15.
        double wrapped = std::fmod(nearest, static_cast<double>(count));
        if (wrapped < 0.0)
            wrapped += count;
        const int step = pattern.storageIndex(static_cast<int>(wrapped));
        if (step < 0)
            continue;
        if (! motionRecords.push({ playback.pattern, move.part, move.parameter, step, move.value }))
            saturatingIncrement(status.recordQueueOverflow);
        requestAsyncUpdate();
    }
}
} // namespace kiv::core
