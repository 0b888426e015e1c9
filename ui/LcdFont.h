#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>
#include <cstdint>

namespace kiv::ui
{
// One 5 x 7 dot-matrix character: seven rows from the top, five bits each with
// the most significant of the five leftmost.
using LcdGlyph = std::array<std::uint8_t, 7>;

// The glyph for a character from space to underscore; anything else (lower
// case included, callers upper-case first) gets the question mark.
const LcdGlyph& lcdGlyph(juce::juce_wchar c);

// Dot pitch of an n-character line that must fit the width: six dots per
// cell, the last cell without its gap, never above the maximum.
float lcdPitch(int characters, float width, float maximumPitch);

// Draws the upper-cased text as a dot-matrix line with its top-left at (x, y).
void drawLcdLine(juce::Graphics& g, const juce::String& text, float x, float y, float width, float maximumPitch);
} // namespace kiv::ui
