#pragma once

#include "song/Event.h"

#include <juce_core/juce_core.h>

// The texts the studio page shows, kept apart from the widgets so they can be
// checked on their own.
namespace kiv::studio
{
// "S.01" .. "S.64" for slots 0..63.
juce::String songSlotName(int slot);
// "A.01" .. "D.64" for patterns 0..255: bank letter, then the number in the bank.
juce::String patternName(int pattern);
// "001  A.01": the position number from 1, then its pattern.
juce::String positionLabel(int position, int pattern);
// "+3", "-2": a position's transpose as written under its label.
juce::String noteOffsetText(int offset);
// "1 2 3 4 5 6A 6B 7A 7B S1 .. S5" for parts 0..13.
juce::String partLabel(int part);
// One row of the recorded-event list.
juce::String eventRowText(const song::Event& event);
} // namespace kiv::studio
