#pragma once

#include "dsp/SpscRing.h"

#include <cstdint>

namespace kiv::core
{
// A part played or released from the panel, carried to the audio thread with
// its note in one entry so that a part is never paired with another request's
// note, and several requests within one block are all taken, in order.
struct PanelRequest
{
    enum Kind : std::uint8_t
    {
        Trigger,
        Release,
    };
    Kind kind = Trigger;
    int part = -1;
    int note = 60; // Trigger: the note (drum parts: their MIDI note)
};

constexpr std::size_t kPanelRequestSlots = 64;

using PanelRequestRing = dsp::SpscRing<PanelRequest, kPanelRequestSlots>;
} // namespace kiv::core
