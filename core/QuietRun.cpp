// Between the samples where something happens. After a sample that went
// through every step, the samples that follow often give every step nothing
// to do: no request is waiting, no MIDI message is due, the master clock
// sends nothing, no step begins and no hit is due, no glide runs. Such a run
// only renders sound, so it is rendered as one piece; the steps' own state
// (the pattern's phase, the clock's phase) moves over it with the same
// arithmetic as sample by sample, and every event still lands on its sample.
//
// A request from the panel that arrives while a run renders is taken on the
// sample after the run, as it would be at the next block's start.
#include "core/Block.h"

#include <algorithm>

namespace kiv::core
{

int Instrument::quietRunLength(const Block& block, int n, int limit) const
{
    if (limit < 1 || ! quietRuns)
        return 0;
    int run = limit;

    // Requests and capture waiting in the rings, a release carried out later,
    // a tempo scan listening to every sample.
    if (panelRequests.size() != 0 || liveNotes.size() != 0 || knobMoves.size() != 0 || tempoScanCommands.size() != 0)
        return 0;
    if (runtime.delayedReleasePart >= kFirstSynthPart && runtime.delayedReleasePart < kParts)
        return 0;
    if (tempoScanner.state == dsp::AutoBpmState::Scanning)
        return 0;

    // MIDI in: the run ends before the next message's sample; messages stamped
    // past the block's end are handled on its last sample.
    MidiMessageView next;
    if (block.midi->peek(next))
        run = std::min(run, std::max(0, std::min(next.offset, block.lastSample) - n));

    // The master clock: stopping or starting it, or a clock to send.
    if (block.hostSync)
    {
        if (runtime.clockApplied)
            return 0;
    }
    else
    {
        const bool clockRun = status.running.load() && ! router.followsExternalClock();
        if (clockRun != runtime.clockApplied)
            return 0;
        run = std::min(run, masterClock.quietSamples(run, sampleRate, block.blockTempo));
    }

    // The metronome and count-in: nothing to arm, stop or count in (a
    // running metronome is rendered like the parts).
    if (status.countInPending.load())
        return 0;
    const bool running = block.hostSync ? block.hostPlaying : status.running.load();
    if (running != runtime.metronomeArmed || (running && runtime.metronomeArmedForRecording != status.recording.load()))
        return 0;

    // The players: no arpeggiator at work, no song playing, no glide.
    if (arpeggiator.touching || arpeggiator.releasePending)
        return 0;
    if (block.songActive && ramps.recordedKnobLive)
        return 0;
    if (ramps.motionLive)
        return 0;

    // Events the block adapter prepared from the host's transport.
    if (block.hostSync && block.patternMode && block.store != nullptr)
    {
        const int due = blockAdapter.nextDueOffset();
        if (due >= 0)
            run = std::min(run, std::max(0, due - n));
    }
    return run;
}

int Instrument::renderQuietRun(Block& block, int n, int limit)
{
    int run = quietRunLength(block, n, limit);
    if (run < 1)
        return 0;

    // Pattern playback on its own clock passes the run's samples, and may
    // stop short where a step begins or a hit falls due.
    if (! block.hostSync && block.patternMode && block.store != nullptr && status.running.load()
        && ! block.followsExternalClock)
        run = playback.passQuietSamples(*block.store, run, sampleRate, block.blockTempo);
    if (run < 1)
        return 0;

    // The song player likewise, up to its next event, entry or last step.
    if (block.songActive && block.store != nullptr && runtime.songPlaying
        && ! (block.followsExternalClock && ! block.hostSync))
    {
        run = songPlayer.passQuietSamples(block.songEntry->song, *block.store, run, sampleRate,
                                          block.hostSync ? block.hostBpm : 0.0);
        if (run < 1)
            return 0;
        updateSongBeat(block);
    }

    if (! block.hostSync)
        masterClock.passQuietSamples(run, sampleRate, block.blockTempo);

    // What each of the run's samples leaves behind in the steps.
    block.eventCount = 0;
    block.eventOverflow = false;
    block.clockTick = false;
    runtime.triggeredThisSample = -1;

    samplesInRuns += static_cast<std::uint64_t>(run);
    for (int done = 0; done < run;)
    {
        const int count = std::min(run - done, RunScratch::kFrames);
        renderRunSound(block, n + done, count);
        done += count;
    }
    return run;
}
} // namespace kiv::core
