#pragma once

#include "ui/Control.h"

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{
// The drawn front panel. Its layout is a list of items in panel coordinates
// (1280 x 900 units).
class HardwarePanel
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
};
} // namespace kiv::ui
