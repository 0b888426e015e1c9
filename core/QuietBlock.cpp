// A block in which nothing can happen: the transport (the internal clock or
// the host's) is stopped, nothing sounds, nothing is asked for and no MIDI
// arrives. Every per-sample step would then find nothing to do and write
// silence, so the block is rendered in one go with exactly the state changes
// those steps would make. Whatever a stopped host block changes beyond that
// (the block adapter's memory of the host, notes ended at a stop) happens at
// the block's start, before this choice.
#include "core/Block.h"

#include <algorithm>
#include <bit>

namespace kiv::core
{

bool Instrument::blockIsQuiet(const Block& block) const
{
    // Time: a stopped host transport, or the internal clock stopped with
    // nothing still to announce; an external clock takes the full path.
    if (block.followsExternalClock || runtime.clockApplied)
        return false;
    if (block.hostSync)
    {
        // Under the host the steps never run the master clock nor read the
        // panel's run state; what plays comes from the block adapter, which
        // has already followed the stopped transport and must have prepared
        // nothing (a release the arpeggiator owed, say).
        if (block.hostPlaying || (block.patternMode && block.store != nullptr && blockAdapter.count != 0))
            return false;
    }
    else if (status.running.load() || masterClock.pendingStart || masterClock.pendingContinue
             || masterClock.pendingStop)
    {
        return false;
    }
    if (status.countInPending.load() || runtime.metronomeArmed || metronome.running)
        return false;

    // Input: no MIDI, no request from the panel, no capture to file, and an
    // input that is absent or silent while the tempo scan does not listen.
    MidiMessageView waiting;
    if (block.midi->peek(waiting) || panelRequests.size() != 0 || liveNotes.size() != 0 || knobMoves.size() != 0
        || tempoScanCommands.size() != 0)
        return false;
    if (tempoScanner.state == kiv::dsp::AutoBpmState::Scanning)
        return false;
    if (block.inputChannels > 0 && block.audio.count > 0)
    {
        const float* in = block.audio.channels[0];
        if (! std::all_of(in, in + block.context->samples, [](float v) { return v == 0.0f; }))
            return false;
    }

    // Players: no song playing, an untouched arpeggiator, no glide under way,
    // no release waiting.
    if ((block.songActive && runtime.songPlaying) || arpeggiator.touching || arpeggiator.releasePending)
        return false;
    if (ramps.motionLive || ramps.recordedKnobLive)
        return false;
    if (runtime.delayedReleasePart >= kFirstSynthPart && runtime.delayedReleasePart < kParts)
        return false;

    // Sound: no voice, no stand-in tone, and effect units that stay silent.
    if (! drumEngine.idle() || fallbackTones.sounding)
        return false;
    for (const auto& voice : synthVoices)
        if (voice.isActive())
            return false;
    return output.output.idleWithoutInput();
}

void Instrument::renderQuietBlock(Block& block)
{
    const int samples = std::max(block.context->samples, 0);
    // What the per-sample steps leave behind when they find nothing to do:
    // the metronome stays disarmed, no part was triggered, the drum engine
    // and the output stage take this block's tempo, tube and master volume.
    countIn.active = false;
    runtime.triggeredThisSample = -1;
    block.sample = std::max(samples - 1, 0);
    block.metronomeMain = {};
    block.metronomeIndividual = {};
    const double tempo = sampleTempo(block);
    drumEngine.setTempo(tempo > 0.0 ? tempo : 120.0);
    auto& fx = output.output;
    fx.tubeGain = settings.tube.load();
    fx.masterVolume = settings.master.load() * 0.35f;

    // The effect units move their write positions over silence.
    fx.silentFrames(samples);

    // Silent buses give silence on every output, tube and master volume
    // included.
    const auto clear = [&](int ch) { std::fill(block.audio.channels[ch], block.audio.channels[ch] + samples, 0.0f); };
    for (int ch = 0; ch < std::min(block.audio.count, 2); ++ch)
        clear(ch);
    if (block.individualPair >= 0)
    {
        clear(block.individualPair);
        clear(block.individualPair + 1);
    }
    for (std::uint32_t open = block.ownOpen; open != 0; open &= open - 1)
    {
        const int first = block.ownPair[static_cast<std::size_t>(std::countr_zero(open))];
        clear(first);
        clear(first + 1);
    }
}
} // namespace kiv::core
