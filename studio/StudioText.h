#pragma once

#include "song/Event.h"

#include <juce_core/juce_core.h>

// The texts the studio page shows, kept apart from the widgets so they can be
// checked on their own.
namespace kiv::studio
{
// "S.01" .. "S.64" for slots 0..63.
juce::String songSlotName(int slot);
// A pattern's name for patterns 0..255: its bank letter (A to D), a dot, then
// its two-digit number within the bank (01..64).
juce::String patternName(int pattern);
// A position's label: its number from 1 in three digits, two spaces, then its
// pattern's name.
juce::String positionLabel(int position, int pattern);
// "+3", "-2": a position's transpose as written under its label.
juce::String noteOffsetText(int offset);
// "1 2 3 4 5 6A 6B 7A 7B S1 .. S5" for parts 0..13.
juce::String partLabel(int part);
// A mixer pan as the strip shows it: "C", "L 30", "R 100" for -1..1.
juce::String panText(double pan);
// A mixer strip's output as its button shows it: "Main", "3/4" or "Own".
juce::String outputText(int output);
// One row of the recorded-event list.
juce::String eventRowText(const song::Event& event);
} // namespace kiv::studio
