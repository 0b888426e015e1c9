// The audio block: read the published copies and settings once, choose where
// time comes from, then take each sample where something may happen through
// every step, so every event lands on its exact sample, and render the runs
// between such samples in pieces (QuietRun.cpp). The MIDI output waits in
// midiOut for the driver.
#include "core/Block.h"
#include "dsp/NoDenormals.h"
#include "core/SettingTable.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

void Instrument::process(const BlockContext& context, const AudioChannels& channels, MidiInput& midi)
{
    const dsp::ScopedNoDenormals noDenormals;
    midiOut.clear();
    bypassed = false;

    Block block;
    block.instrument = this;
    block.context = &context;
    block.audio = channels;
    block.midi = &midi;
    beginBlock(block);

    const int samples = std::max(context.samples, 0);
    block.lastSample = samples - 1;
    quietBlock = blockIsQuiet(block);
    if (quietBlock)
        renderQuietBlock(block);
    else
        for (int n = 0; n < samples;)
        {
            // One sample through every step, then the run of samples after it
            // in which no step has anything to do but render sound.
            renderSample(block, n++);
            if (n < samples)
                n += renderQuietRun(block, n, samples - n);
        }

    endBlock(block, samples);
}

double Instrument::sampleTempo(const Block& block) const
{
    if (block.hostSync)
        return block.hostBpm;
    if (block.followsExternalClock && block.externalTempo > 0.0)
        return block.externalTempo;
    if (block.songActive)
        return runtime.songTempo;
    return static_cast<double>(settings.bpm.load());
}

void Instrument::endBlock(Block& block, int samples)
{
    // The store may be retired once the block ends.
    playback.holdStore(nullptr);
    songPlayer.sequencer.holdStore(nullptr);
    sampleClock += static_cast<std::uint64_t>(std::max(samples, 0));
    publishPlayHead(block);

    advanceMidiRouter(samples);

    const bool playing = block.hostSync ? status.hostPlaying.load() : status.running.load();
    if (block.songActive || ! playing)
        status.playingStep = -1;
    else
        status.playingStep = playback.step;

    if (block.patternMode && block.store != nullptr)
        adoptPatternTempo(block);

    status.autoBpmState = static_cast<int>(tempoScanner.state);
    status.autoBpmResult = tempoScanner.resultTenths();
    status.tempoLock = settings.songMode.load() ? runtime.songTempoLock : runtime.patternTempoLock;
}

void Instrument::publishPlayHead(const Block& block)
{
    PlayHeadState head;
    head.quarter = songBeat.load();
    head.tempo = sampleTempo(block);
    head.sampleClock = sampleClock;
    head.sampleRate = sampleRate;
    head.songMode = block.songActive;
    head.playing = block.songActive && block.run && runtime.songPlaying;
    playHead.publish(head);
}

void Instrument::adoptPatternTempo(const Block& block)
{
    if (playback.pattern == runtime.lastTempoPattern)
        return;
    runtime.lastTempoPattern = playback.pattern;
    const bool locked = settings.songMode.load() ? runtime.songTempoLock : runtime.patternTempoLock;
    if (locked)
        return;
    const double tempo = block.store->patternForPlay(playback.pattern).tempo;
    if (std::isfinite(tempo) && tempo >= 20.0 && tempo <= 300.0)
        settings.bpm = clampTo(declared::bpm, static_cast<int>(std::lround(tempo)));
}
} // namespace kiv::core
