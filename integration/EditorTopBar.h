#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kiv::integration
{
// The top bar's controls, left to right.
enum TopBarSlot
{
    SlotHardware,
    SlotStudio,
    SlotClock,
    SlotTail,
    SlotLoadWavs,
    SlotLoadPcm,
    SlotImportKit,
    SlotOptions,
    kTopBarSlots
};

// Where each control goes in a bar of the given width (38 pixels high):
// preferred widths while they fit, then all shrink alike down to their
// minimum, which still shows every text whole. Where even that does not fit
// (below about 940 pixels), the export tail selector leaves the bar (an
// empty rectangle) and is set in Options -> Export tail.
std::array<juce::Rectangle<int>, kTopBarSlots> layoutTopBar(int width);
} // namespace kiv::integration
