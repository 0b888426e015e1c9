/*
 * Renders a song part offline by driving a private processor block by block. Each prepare that
 * passes its argument check builds a fresh processor from the captured state, sets two stereo
 * outputs and starts the transport at position 0; render then runs one block per call and mixes
 * both outputs into one stereo pair. prepare must succeed before render.
 */
#include "plugin/OfflineEngine.h"

#include "plugin/KIVStudioProcessor.h"

KIVOfflineEngine::KIVOfflineEngine(std::shared_ptr<const juce::MemoryBlock> s,
                                   std::shared_ptr<const kiv::drum::Bank> drum,
                                   std::shared_ptr<const kiv::synth::PcmBank> pcm)
    : state(std::move(s)), drumBank(std::move(drum)), pcmBank(std::move(pcm))
{
}

KIVOfflineEngine::~KIVOfflineEngine() = default;

bool KIVOfflineEngine::prepare(const kiv::song::Song&, const kiv::song::Timeline&, int part, int sampleRate,
                               int blockSize)
{
    // -1 is accepted besides the real part numbers; anything lower, or from kParts up, is refused.
    if (state == nullptr || part < -1 || part >= kiv::core::kParts || blockSize < 1)
        return false;
    processor = std::make_unique<KIVStudioProcessor>(KIVStudioProcessor::Role::Offline);
    processor->setStopAtSongEnd(true);
    processor->setStateInformation(state->getData(), static_cast<int>(state->getSize()));
    processor->adoptSampleBanks(drumBank, pcmBank);

    auto layout = processor->getBusesLayout();
    if (layout.outputBuses.size() < 2)
        return false;
    layout.outputBuses.getReference(0) = juce::AudioChannelSet::stereo();
    layout.outputBuses.getReference(1) = juce::AudioChannelSet::stereo();
    if (! processor->setBusesLayout(layout))
        return false;

    processor->setRenderPart(part);
    processor->settings.songMode = true;
    // Four channels hold the two stereo buses side by side: 0 and 1 for the first, 2 and 3 for the
    // second.
    if (buffer.getNumSamples() != blockSize || buffer.getNumChannels() != 4)
        buffer.setSize(4, blockSize);
    bufferCleared = false;
    processor->setRateAndBufferSizeDetails(sampleRate, blockSize);
    processor->prepareToPlay(sampleRate, blockSize);
    // Preparing stops the transport, so the run request comes after it.
    processor->status.songPosition = 0;
    processor->status.running = true;
    return true;
}

void KIVOfflineEngine::render(float* left, float* right, int frames, std::int64_t)
{
    if (processor == nullptr)
        return;
    if (! bufferCleared)
    {
        buffer.clear();
        bufferCleared = true;
    }
    midi.clear();
    // Always a whole block, so every file runs the same block sequence.
    processor->processBlock(buffer, midi);
    // Copies no more than one block; if `frames` is larger, the rest of the caller's arrays is
    // left as it was.
    const int n = std::min(frames, buffer.getNumSamples());
    const float* l = buffer.getReadPointer(0);
    const float* r = buffer.getReadPointer(1);
    const float* l2 = buffer.getReadPointer(2);
    const float* r2 = buffer.getReadPointer(3);
    for (int i = 0; i < n; ++i)
    {
        // A plain sum without clamping: 0.75 and 0.5 give 1.25.
        left[i] = l[i] + l2[i];
        right[i] = r[i] + r2[i];
    }
}
