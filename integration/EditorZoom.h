#pragma once

#include <juce_graphics/juce_graphics.h>

#include <array>

namespace kiv::integration::zoom
{
// The editor's zoom levels in percent; 100 % is the 1280 x 940 window with
// the panel at one pixel per unit.
constexpr std::array<int, 5> kLevels { 75, 100, 125, 150, 200 };
constexpr int kDefault = 100;

// Room a window needs around its content on a screen (title bar and borders,
// or a host's plug-in window frame).
constexpr int kFrameWidth = 16;
constexpr int kFrameHeight = 48;

// The editor size at a zoom: the panel at that scale under the top bar.
juce::Point<int> editorSize(int percent);
// The largest level whose window fits the screen area; the smallest level
// when none does (the window is then shrunk to the screen).
int largestFitting(juce::Rectangle<int> userArea);
// The zoom to open at: the remembered level (0: none) when it fits, else the
// largest that fits. An empty area (no screen known) keeps the remembered
// level, or 100 %.
int toOpen(int remembered, juce::Rectangle<int> userArea);
// The next level up (direction > 0) or down from a zoom, staying at the ends.
int step(int percent, int direction);
// The largest editor content that stays on the screen area.
juce::Point<int> largestOnScreen(juce::Rectangle<int> userArea);
} // namespace kiv::integration::zoom
