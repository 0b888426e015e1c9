#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "plugin/FallbackTones.h"
#include "plugin/ProcessorSettings.h"
#include "seq/CloneStore.h"
#include "seq/Store.h"

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

// The one object a host creates: owns every engine, setting and piece of
// musical state of the instrument.
class KIVStudioProcessor : public juce::AudioProcessor, public juce::AsyncUpdater
{
public:
    KIVStudioProcessor();
    ~KIVStudioProcessor() override;

    // Identity and abilities reported to the host.
    const juce::String getName() const override;
    bool acceptsMidi() const override { return true; }
    bool producesMidi() const override { return true; }
    bool isMidiEffect() const override { return false; }
    bool hasEditor() const override { return true; }
    juce::AudioProcessorEditor* createEditor() override;
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return "Pattern 01"; }
    void changeProgramName(int, const juce::String&) override {}
    double getTailLengthSeconds() const override;
    bool isBusesLayoutSupported(const BusesLayout& layouts) const override;

    void prepareToPlay(double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) override;

    void getStateInformation(juce::MemoryBlock& destData) override;
    void setStateInformation(const void* data, int sizeInBytes) override;

    void handleAsyncUpdate() override;

    // Settings and status, read by the panel and the host parameters.
    kiv::plugin::Settings settings;
    kiv::plugin::Status status;

    // Step-on flags of the current pattern, for the panel.
    std::array<std::array<std::atomic<bool>, kiv::plugin::kGridSteps>, kiv::plugin::kParts> stepGrid;

    double currentSampleRate() const { return sampleRate; }
    std::uint64_t samplesProcessed() const { return sampleClock; }

    // A copy of the master pattern store, taken under the store lock.
    std::unique_ptr<kiv::seq::Store> copyPatternStore() const;

private:
    static BusesProperties declaredBuses();
    void seedDefaultGroove();
    void clearStepGrid();

    // Master pattern store; edited on the message thread under storeMutex.
    mutable std::mutex storeMutex;
    std::unique_ptr<kiv::seq::Store> store;

    kiv::plugin::FallbackTones fallbackTones;

    double sampleRate = 44100.0;
    std::uint64_t sampleClock = 0;
    int renderPart = -1;
    std::atomic<int> activeBlocks { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(KIVStudioProcessor)
};
