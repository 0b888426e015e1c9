#pragma once

#include "ui/Control.h"

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{
// One operable element of the panel in panel units (1280 x 900). Kept apart
// from the component so the artwork generator can place elements without the
// GUI module.
struct PanelItem
{
    enum Kind
    {
        KindKey = 0,
        KindKnob = 1,
        KindRibbon = 2, // touch strip, absolute position
        KindSlider = 3, // vertical slider, absolute position
    };

    Control control = Control::MasterVolume;
    int index = 0;
    juce::Rectangle<float> bounds;
    juce::String label; // also the default accessible name
    int kind = KindKey;
};
} // namespace kiv::ui
