#pragma once

#include "ui/PanelItem.h"

#include <vector>

namespace kiv::ui
{
// The panel's own coordinate space; the component scales it uniformly.
constexpr float kPanelWidth = 1280.0f;
constexpr float kPanelHeight = 900.0f;

// The ninety operable elements in their fixed order: later items win where
// rectangles overlap, and the order is also the keyboard focus order.
std::vector<PanelItem> makePanelLayout();

// Where a key's cap sits on the panel picture, which is not always its hit
// rectangle.
juce::Rectangle<float> visualKeyRect(const PanelItem& item);

// A section title or legend printed on the panel surface.
struct PanelLegend
{
    const char* text;
    juce::Rectangle<float> area;
    float height;
    juce::Colour colour;
    bool centred; // otherwise left-aligned and vertically centred
    // The brand lettering is printed in the same place, so the surface leaves
    // this legend out rather than letter two texts over each other.
    bool underBranding = false;
};

// Every printed legend except the wave-count line, whose text changes.
const std::vector<PanelLegend>& panelLegends();
// The wave-count line: its text is the count followed by " / 207 WAV".
PanelLegend waveCountLegend();
} // namespace kiv::ui
