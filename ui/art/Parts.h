#pragma once

#include "ui/art/Effects.h"
#include "ui/art/Lettering.h"
#include "ui/PanelLayout.h"

#include <vector>

namespace kiv::panelart
{
using Item = ui::PanelItem;

// Each draws on a context in panel units (1280 x 900), in the order the
// picture stacks them.

// Chassis, face plate and the section areas, before the metal is brushed.
void drawSurface(juce::Graphics& g);
// Where the brushing goes: the face plate and its silver strips.
juce::Image surfaceMask(int width, int height);
// The broad light falling on the panel from the upper left.
void drawLighting(juce::Graphics& g);
// Printed section frames and dividing lines, screws and vents.
void drawFrames(juce::Graphics& g);

// Display window, valve window, ribbon, slider well and the unlit lamp windows.
void drawFixtures(juce::Graphics& g, const std::vector<Item>& items);

// Knobs with their printed scales and labels, in their rest position.
void drawKnobs(juce::Graphics& g, const std::vector<Item>& items, const Lettering& lettering);

// Key caps with their labels and unlit lamp lenses.
void drawKeys(juce::Graphics& g, const std::vector<Item>& items, const Lettering& lettering);

// Section titles and printed legends.
void drawLegends(juce::Graphics& g, const Lettering& lettering);

// The whole panel picture at the given pixels per unit (1280 x 900 units).
juce::Image renderPanelPicture(const Lettering& lettering, float pixelsPerUnit = kEmbeddedPixelsPerUnit);

// The brand badge: a shield with the word LUMO on a transparent ground.
juce::Image renderBadge(const Lettering& lettering, int width, int height);
} // namespace kiv::panelart
