#pragma once

#include "drum/Bank.h"
#include "song/Render.h"
#include "synth/PcmBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

class KIVStudioProcessor;

// Renders one export file with a private processor restored from the captured
// state and played in song mode from the first position; the live instrument
// is never touched. Everything shared with the other files of the export is
// constant.
class KIVOfflineEngine : public kiv::song::RenderEngine
{
public:
    KIVOfflineEngine(std::shared_ptr<const juce::MemoryBlock> state, std::shared_ptr<const kiv::drum::Bank> drumBank,
                     std::shared_ptr<const kiv::synth::PcmBank> pcmBank);
    ~KIVOfflineEngine() override;

    bool prepare(const kiv::song::Song& song, const kiv::song::Timeline& timeline, int part, int sampleRate,
                 int blockSize) override;
    void render(float* left, float* right, int frames, std::int64_t startFrame) override;

private:
    std::shared_ptr<const juce::MemoryBlock> state;
    std::shared_ptr<const kiv::drum::Bank> drumBank;
    std::shared_ptr<const kiv::synth::PcmBank> pcmBank;
    std::unique_ptr<KIVStudioProcessor> processor;
    juce::AudioBuffer<float> buffer;
    bool bufferCleared = false;
    juce::MidiBuffer midi;
};
