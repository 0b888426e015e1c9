// One sample of the song player in the audio block: what it emitted is acted
// upon in four passes (state, accents, pattern events, song events), and the
// recorded knob moves glide while the song plays.
#include "core/Block.h"

#include <algorithm>
#include <cmath>
#include <span>

namespace kiv::core
{

using Output = kiv::song::Playback::Output;

namespace
{
// Song events carry their part as plain data, so this check comes before a part indexes a settings
// array or becomes a shift count; a shift by a negative part would be undefined.
bool isPlayablePart(int part) { return part >= 0 && part < kParts; }

bool isSynthPart(int part) { return part >= kFirstSynthPart && part < kParts; }

// A recorded value as the integer the settings take, without the undefined
// conversion of a float beyond the int range.
int truncated(float value) { return static_cast<int>(std::clamp(value, -1.0e6f, 1.0e6f)); }
} // namespace

// Called back by songPlayer.render with the Instrument as context. It only stores the output:
// runSongPlayer goes over the finished list several times, so an accent that arrives after a
// trigger in the same sample still reaches it.
void Instrument::collectSongOutput(void* context, const Output& output)
{
    auto& self = *static_cast<Instrument*>(context);
    // When the list is full the new output is dropped and the stored ones are still played; the
    // flag makes runSongPlayer count the loss.
    if (self.songOutputCount >= kSongOutputs)
    {
        self.songOutputOverflow = true;
        return;
    }
    self.songOutputs[static_cast<std::size_t>(self.songOutputCount++)] = output;
}

// Turns the player's position and beat into one song time. The timeline holds a start for each
// position and one more entry for the song's end: with starts 0, 16, 32, 48 and three positions,
// beat 2.5 of position 1 gives 18.5, and position 3 gives 48. An empty song or a shorter timeline
// leaves songBeat as it was.
void Instrument::updateSongBeat(const Block& block)
{
    const auto& entry = *block.songEntry;
    const auto& song = entry.song;
    const auto& starts = entry.timeline.starts;
    if (! song.positions.empty() && starts.size() > song.positions.size())
    {
        // Past the last position the song time stays at the song's end: taking
        // the last position's start would move it backwards, and a pass being
        // recorded would refuse every later capture and be lost whole.
        if (songPlayer.position >= song.positions.size())
            songBeat = starts[song.positions.size()];
        else
            songBeat = starts[songPlayer.position] + songPlayer.beat;
    }
}

// Advances the song by one sample, or by one clock under external clock, and plays what came out.
// n is the offset in the block at which releases and MIDI notes are placed.
void Instrument::runSongPlayer(Block& block, int n)
{
    // Cleared before render, since the callback appends to the list; without this, the last
    // sample's outputs would play again, also on samples without a clock tick.
    songOutputCount = 0;
    songOutputOverflow = false;
    const auto& entry = *block.songEntry;
    const auto& song = entry.song;

    // Under external clock one frame stands for one clock: at 120 BPM the rate passed is 48 frames
    // a second, so a frame lasts 1/48 s, which is 1/24 of a beat. The tempo cancels out, so
    // another tempo gives the same step.
    if (block.followsExternalClock && ! block.hostSync)
    {
        // One call advances exactly one MIDI clock, as in pattern mode.
        if (block.clockTick)
            songPlayer.render(song, *block.store, 1, block.blockTempo * 24.0 / 60.0, block.blockTempo,
                              &collectSongOutput, this);
    }
    else
    {
        songPlayer.render(song, *block.store, 1, sampleRate, block.hostSync ? block.hostBpm : 0.0, &collectSongOutput,
                          this);
    }
    // Raises the counter by one at most per call, even when both the player and the list
    // overflowed.
    if (songPlayer.overflow || songOutputOverflow)
        saturatingIncrement(status.sequencerOverflow);

    updateSongBeat(block);

    const auto outputs = std::span<const Output>(songOutputs.data(), static_cast<std::size_t>(songOutputCount));
    // State goes first so that a trigger in the same sample as a new position meets that
    // position's mutes.
    for (const auto& out : outputs)
        applySongOutputState(out);

    // Starts from the accents held by recorded keys and adds this sample's accent triggers. The
    // copies are local, so a pattern accent lasts for this sample only, while a held one stays
    // until its key event turns it off.
    bool drumAccent = runtime.songDrumAccent;
    bool synthAccent = runtime.songSynthAccent;
    for (const auto& out : outputs)
    {
        if (out.kind != kiv::song::Playback::kPatternEvent || out.patternEvent.type != kiv::seq::EventType::Trigger)
            continue;
        drumAccent |= out.patternEvent.part == kiv::seq::kDrumAccentPart;
        synthAccent |= out.patternEvent.part == kiv::seq::kSynthAccentPart;
    }
    for (const auto& out : outputs)
        if (out.kind == kiv::song::Playback::kPatternEvent)
            playSongPatternEvent(block, out.patternEvent, n, drumAccent, synthAccent);
    // Song events come after the pattern's, so a recorded note on the same part starts on top of
    // the pattern's note. An accent key handled here counts from the next call on, as the accents
    // above are already taken.
    for (const auto& out : outputs)
        if (out.kind == kiv::song::Playback::kSongEvent)
            playSongEvent(block, out, n, drumAccent, synthAccent);

    // Checked last, so the final outputs are still played. A player that stopped before the song's
    // end has a smaller position and does not finish the song here.
    if (! songPlayer.active && songPlayer.position >= song.positions.size())
        finishSong(block);
}

void Instrument::applySongOutputState(const Output& out)
{
    // An output without a positive tempo keeps the last one.
    if (out.tempo > 0.0)
        runtime.songTempo = out.tempo;
    if (out.kind == kiv::song::Playback::kPositionEntered)
    {
        status.songPosition = out.position;
        runtime.lastSongPosition = out.position;
        runtime.songMutes = out.mutes;
        // Entering a position sets the mute of each part from its bit, replacing mutes made by
        // hand: a mask of binary 101 mutes parts 0 and 2 and opens the others.
        for (int p = 0; p < kParts; ++p)
            settings.mute[p] = ((out.mutes >> p) & 1u) != 0;
    }
    else if (out.kind == kiv::song::Playback::kSongEvent)
    {
        runtime.songMutes = out.mutes;
        const auto& e = out.songEvent;
        // Only the part named by the event is written, so a mute set by hand on another part lasts
        // until the next position is entered.
        if (e.type == kiv::song::EventType::Mute && isPlayablePart(e.part))
            settings.mute[e.part] = ((out.mutes >> e.part) & 1u) != 0;
    }
}

// The song's counterpart of dispatchPatternEvent: it tests the song's mutes before a trigger and
// takes the accents gathered over the whole sample.
void Instrument::playSongPatternEvent(Block& block, const kiv::seq::Event& e, int n, bool drumAccent, bool synthAccent)
{
    switch (e.type)
    {
        case kiv::seq::EventType::Motion: applyMotion(e); break;
        case kiv::seq::EventType::Release:
            if (isSynthPart(e.part))
                releaseSynthPart(e.part, n);
            break;
        case kiv::seq::EventType::Trigger:
            // A part muted by the song neither sounds nor sends a MIDI note. trigger tests
            // settings.mute on its own, since that can differ from songMutes after an edit by
            // hand.
            if (isPlayablePart(e.part) && ((runtime.songMutes >> e.part) & 1u) == 0)
            {
                const int note = resolveTriggerNote(e.part, e.note);
                trigger(e.part, note, block.drumBank, e.legato != 0, e.part < kDrumParts ? drumAccent : synthAccent);
                emitMidiTrigger(e.part, note, n);
            }
            break;
        // Unlike in dispatchPatternEvent, a restart neither stops motion nor resets voices here,
        // so notes ring on across it.
        case kiv::seq::EventType::Restart: break;
    }
}

void Instrument::playSongEvent(Block& block, const Output& out, int n, bool drumAccent, bool synthAccent)
{
    const auto& e = out.songEvent;
    // std::clamp lets NaN through, and converting NaN to int is undefined, so such an event is
    // dropped before a branch reads its value.
    if (! std::isfinite(e.value))
        return;
    const int part = e.part;
    // The range test must stay first, as it guards the shift.
    const bool audibleInSong = isPlayablePart(part) && ((runtime.songMutes >> part) & 1u) == 0;
    const bool accent = part < kDrumParts ? drumAccent : synthAccent;
    using T = kiv::song::EventType;
    switch (e.type)
    {
        case T::Drum:
        case T::Keyboard:
            if (audibleInSong)
            {
                // A note is clamped before it becomes an integer.
                const int note = static_cast<int>(std::clamp(e.value, 0.0f, 127.0f));
                trigger(part, note, block.drumBank, false, accent);
                emitMidiTrigger(part, note, n);
            }
            break;
        // The parameter tells what the value is: 1 the ribbon, 2 the slider, 0 a note, which is
        // rounded, so 60.6 plays 61.
        case T::Arp:
            if (e.parameter == 1)
                settings.arpRibbonPosition = std::clamp(e.value, 0.0f, 1.0f);
            else if (e.parameter == 2)
                settings.arpSliderPosition = std::clamp(e.value, 0.0f, 1.0f);
            else if (e.parameter == 0 && isPlayablePart(part))
                trigger(part, static_cast<int>(std::lround(std::clamp(e.value, 0.0f, 127.0f))), block.drumBank, false,
                        accent);
            break;
        // The flag repeats the test by which runSongPlayer chooses between clocks and samples.
        case T::Knob: beginRecordedKnob(out, block.followsExternalClock && ! block.hostSync); break;
        case T::Solo:
            if (isPlayablePart(part))
                settings.solo[part] = e.value >= 0.5f;
            break;
        case T::Key: applySongKey(e); break;
        case T::Mute:
        case T::Tempo: break; // applied by the player and the first pass
    }
}

// Applies a recorded control by its code. Codes 0 to 20 index a synth part's sound parameters and
// 1000 to 1055 become MIDI parameters 0 to 55; a code that matches no branch, or one of the
// part-bound codes with the wrong part, does nothing.
void Instrument::applySongKey(const kiv::song::Event& e)
{
    const int part = e.part;
    const int code = e.parameter;
    const bool on = e.value >= 0.5f;
    if (code == 4000 && part == kiv::seq::kDrumAccentPart)
        runtime.songDrumAccent = on;
    else if (code == 4001 && part == kiv::seq::kSynthAccentPart)
        runtime.songSynthAccent = on;
    else if (code == 4002 && part >= 0 && part < kDrumParts)
        settings.drumAccentEnabled[part] = on;
    else if (code >= 0 && code <= 20 && isSynthPart(part))
    {
        // setSynthParameter clamps and stores only; the update after it carries the change to the
        // voice.
        setSynthParameter(part, code, truncated(e.value));
        updateSynthVoice(part);
    }
    else if (code >= 1000 && code <= 1055)
        applyMidiParameter(part, code - 1000, truncated(e.value));
    else if (code == 2000)
        settings.master = std::clamp(e.value, 0.0f, 1.0f);
    else if (code == 2001)
        settings.tube = std::clamp(e.value, 0.0f, 1.0f);
    else if (code == 2002)
        settings.bpm = std::clamp(truncated(e.value), 20, 300);
    else if (code == 2003)
        settings.audioInputLevel = std::clamp(e.value, 0.0f, 2.0f);
    else if (code == 2004)
        settings.audioInThru = on;
}

void Instrument::advanceRecordedKnobRamps()
{
    // Spares the walk over the ramps while none runs. Code that starts a ramp must raise this
    // flag, or the ramp never moves.
    if (! ramps.recordedKnobLive)
        return;
    bool live = false;
    for (auto& ramp : ramps.recordedKnob)
    {
        if (ramp.active)
            ramp.advance([&](float v) { applyRecordedKnob(ramp.part, ramp.param, v); });
        // Read after advance, so a ramp that ended in this call no longer keeps the flag up.
        live = live || ramp.active;
    }
    ramps.recordedKnobLive = live;
}
} // namespace kiv::core
