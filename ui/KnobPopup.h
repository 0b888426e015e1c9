#pragma once

#include "ui/PanelItem.h"

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{
// The bubble that shows a knob's value while it moves: above the item (below
// it when there is no room), inside the panel, in panel units.
juce::Rectangle<float> knobPopupArea(const PanelItem& item);
void drawKnobPopup(juce::Graphics& g, const PanelItem& item, const juce::String& text);
} // namespace kiv::ui
