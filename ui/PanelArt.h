#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace kiv::ui
{
// The artwork compiled into the program: the panel picture ("kiv1-panel.jpg")
// and the badge ("lumo-badge.png"). An image that does not decode stays
// invalid, and the panel then draws its own surface.
struct PanelArt
{
    juce::Image photo;
    juce::Image badge;
    // Draws the picture again at a number of pixels per panel unit; empty
    // when only the embedded bitmap is at hand (then it is scaled).
    std::function<juce::Image(float pixelsPerUnit)> render;
};

// Decodes both embedded images (once per call; the panel calls it once).
PanelArt loadEmbeddedPanelArt();

// The condensed bold face embedded for panel lettering; null when it is not
// available, in which case the system's sans-serif stands in.
juce::Typeface::Ptr panelLetteringTypeface();
} // namespace kiv::ui
