#pragma once

#include "ui/Control.h"
#include "ui/Model.h"
#include "ui/PanelArt.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace kiv::ui
{
// The front panel on screen: a 1280 x 900 unit panel scaled uniformly into the
// component. It owns the model it draws and drives.
class HardwarePanel : public juce::Component, private juce::Timer
{
public:
    enum Kind
    {
        KindKey = 0,
        KindKnob = 1,
        KindRibbon = 2, // touch strip, absolute position
        KindSlider = 3, // vertical slider, absolute position
    };

    struct Item
    {
        Control control = Control::MasterVolume;
        int index = 0;
        juce::Rectangle<float> bounds;
        juce::String label; // also the default accessible name
        int kind = KindKey;
    };

    // Uses the artwork compiled into the program.
    explicit HardwarePanel(std::unique_ptr<Model> model);
    // Uses the given artwork (tests: an invalid photo selects the drawn look).
    HardwarePanel(std::unique_ptr<Model> model, PanelArt art);
    ~HardwarePanel() override;

    Model& model() { return *panelModel; }
    const std::vector<Item>& items() const { return panelItems; }
    // Starts the model's drum-folder choice (the editor's LOAD WAVS button).
    void loadWavs();

    void paint(juce::Graphics& g) override;

private:
    void timerCallback() override;

    std::unique_ptr<Model> panelModel;
    PanelArt art;
    std::vector<Item> panelItems;
};
} // namespace kiv::ui
