#pragma once

#include "ui/PanelArt.h"

namespace kiv::ui
{
// Draws the panel picture (the same drawing the embedded copy was made with)
// at the given pixels per panel unit, so the panel shows it sharp at any
// size instead of stretching one bitmap. Invalid without the lettering face.
juce::Image renderPanelPictureAt(float pixelsPerUnit);

// The embedded artwork, able to draw the picture at any size.
PanelArt embeddedPanelArtWithRenderer();
} // namespace kiv::ui
