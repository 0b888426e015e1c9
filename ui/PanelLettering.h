#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{
// Panel lettering in the embedded condensed face (the default sans-serif bold
// when it is missing): one fitted line, drawn over its shadow at (+1, +1.5).
void drawPanelLettering(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                        juce::Colour colour, juce::Colour shadow, juce::Justification justification);

// Plain labels in the default sans-serif bold: up to three fitted lines.
void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
              juce::Colour colour, juce::Justification justification = juce::Justification::centred);
} // namespace kiv::ui
