#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"

namespace kiv::integration
{
MainEditor::MainEditor(KIVStudioProcessor& p) : juce::AudioProcessorEditor(p), processor(p)
{
    setSize(960, 540);
    startTimerHz(15);
}

MainEditor::~MainEditor() { stopTimer(); }

void MainEditor::timerCallback()
{
    // Values the panel changed reach the host as automation with gestures.
    processor.notifyHostParametersFromUi();

    const int step = processor.status.playingStep.load();
    if (step != shownStep)
    {
        shownStep = step;
        repaint();
    }
}

void MainEditor::paint(juce::Graphics& g)
{
    g.fillAll(juce::Colour(0xff1d1f22));
    g.setColour(juce::Colours::whitesmoke);
    g.setFont(28.0f);
    g.drawText("KIV Studio", getLocalBounds().removeFromTop(80), juce::Justification::centred);
    g.setFont(16.0f);
    const auto text = "Pattern " + juce::String(processor.settings.currentPattern.load() + 1).paddedLeft('0', 2) + "   "
                      + juce::String(processor.settings.bpm.load()) + " BPM";
    g.drawText(text, getLocalBounds().withTrimmedTop(80).removeFromTop(40), juce::Justification::centred);
}
} // namespace kiv::integration
