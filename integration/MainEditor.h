#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

class KIVStudioProcessor;

namespace kiv::integration
{
// The plug-in window. For now it names the instrument and shows the transport
// state; the hardware panel and the studio tab move in here.
class MainEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    explicit MainEditor(KIVStudioProcessor& processor);
    ~MainEditor() override;

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;

    KIVStudioProcessor& processor;
    int shownStep = -2;
};
} // namespace kiv::integration
