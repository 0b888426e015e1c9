// The audio block: read the published copies and settings once, choose where
// time comes from, then work sample by sample so every event lands on its
// exact sample, and hand the MIDI output to the host at the end.
#include "plugin/BlockPipeline.h"
#include "plugin/SettingTable.h"

#include <algorithm>
#include <cmath>

void KIVStudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    // Counted before any published pointer is loaded, so a copy retired while
    // this block runs is not freed under it.
    activeBlocks.fetch_add(1);
    midiOut.clear();

    Block block;
    block.processor = this;
    beginBlock(block, buffer);

    const int samples = buffer.getNumSamples();
    block.lastSample = samples - 1;
    block.nextMidi = midi.cbegin();
    block.midiEnd = midi.cend();
    if (blockIsQuiet(block, buffer))
        renderQuietBlock(block, buffer);
    else
        for (int n = 0; n < samples; ++n)
            renderSample(block, buffer, n);

    endBlock(block, samples);

    // The host's buffer now carries exactly this block's output (the input was
    // read through iterators that this invalidates, so it comes last).
    midi.clear();
    midi.addEvents(midiOut.messages(), 0, std::max(samples, 1), 0);

    activeBlocks.fetch_sub(1);
}

double KIVStudioProcessor::sampleTempo(const Block& block) const
{
    if (block.hostSync)
        return block.hostBpm;
    if (block.followsExternalClock && block.externalTempo > 0.0)
        return block.externalTempo;
    if (block.songActive)
        return runtime.songTempo;
    return static_cast<double>(settings.bpm.load());
}

void KIVStudioProcessor::endBlock(Block& block, int samples)
{
    // The store may be retired once the block ends.
    playback.holdStore(nullptr);
    songPlayer.sequencer.holdStore(nullptr);
    sampleClock += static_cast<std::uint64_t>(std::max(samples, 0));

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

void KIVStudioProcessor::adoptPatternTempo(const Block& block)
{
    if (playback.pattern == runtime.lastTempoPattern)
        return;
    runtime.lastTempoPattern = playback.pattern;
    const bool locked = settings.songMode.load() ? runtime.songTempoLock : runtime.patternTempoLock;
    if (locked)
        return;
    const double tempo = block.store->patternForPlay(playback.pattern).tempo;
    if (std::isfinite(tempo) && tempo >= 20.0 && tempo <= 300.0)
        settings.bpm = kiv::plugin::clampTo(kiv::plugin::declared::bpm, static_cast<int>(std::lround(tempo)));
}
