#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kiv::ui
{
// The panel picture shows its lamps lit; this returns an ARGB copy with the
// lit lamp areas greyed, so the panel's own lamps read correctly over it.
// An invalid image stays invalid.
juce::Image preparePanelPhoto(const juce::Image& photo);

// The badge fitted and centred into the 160 x 155 image the branding draws;
// invalid when the badge is.
juce::Image prepareBadge(const juce::Image& badge);
} // namespace kiv::ui
