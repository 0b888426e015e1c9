#pragma once

#include "ui/HardwarePanel.h"

namespace kiv::ui
{
// Panel-side state that some lamps follow besides the snapshot.
struct LampContext
{
    bool muteLatched = false;
    bool soloLatched = false;
    bool patternSetLatched = false;
    bool shiftKeyDown = false;
    bool blinkOn = true; // the lit half of the 250 ms blink
};

// The lit half of the blink: 250 ms on, 250 ms off.
constexpr bool blinkPhaseOn(juce::uint32 milliseconds) { return (milliseconds / 250u) % 2u == 0u; }

// Whether a lamp value lights: 2 lit, 3 in the lit half of the blink, else off.
constexpr bool lampValueLit(int lamp, bool blinkOn) { return lamp == LampLit || (lamp == LampBlink && blinkOn); }

// Whether the item's lamp or key lights now: the mode wins for mode keys, then
// an explicit lamp value, then the panel's own rule for the control.
bool isItemLit(const HardwarePanel::Item& item, const Snapshot& snap, const LampContext& context);
} // namespace kiv::ui
