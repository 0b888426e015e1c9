#pragma once

#include "ui/Snapshot.h"

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <vector>

namespace kiv::ui
{
// How one item looks in a frame, resolved from the model and the input state.
struct ItemFrame
{
    bool available = true;
    bool lit = false;
    float value = 0.5f; // clamped; only knobs, ribbon and slider use it
    bool pressed = false;
    bool focused = false;
    bool muted = false; // part keys: the part is muted
    bool soloed = false; // part keys: the part is soloed
    bool playing = false; // step keys: the playing step

    bool operator==(const ItemFrame&) const = default;
};

// Everything one paint draws. Two frames that compare equal in an area paint
// that area the same, which is what lets the timer repaint only changes.
struct PanelFrame
{
    Snapshot snapshot;
    std::vector<ItemFrame> items;
    std::array<int, 3> fxSlots {}; // 0 not drawn, 1 dark, 2 lit (blink resolved)
    bool ribbonTouched = false;
    juce::String readout;
    int popupItem = -1; // the knob whose value popup shows, or -1
    juce::String popup;
};
} // namespace kiv::ui
