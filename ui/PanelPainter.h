#pragma once

#include "ui/HardwarePanel.h"
#include "ui/PanelFrame.h"

#include <vector>

namespace kiv::ui
{
// What a paint needs besides the frame: the item table and the prepared images.
struct PanelPaintInput
{
    const std::vector<HardwarePanel::Item>& items;
    const PanelFrame& frame;
    const juce::Image& photo; // prepared picture; invalid in drawn mode
    const juce::Image& smallPhoto; // the picture at 1280 x 900, for drawing at or below that size
    const juce::Image& badge; // prepared 160 x 155 badge, or invalid
    juce::Image sized; // the picture drawn for exactly the size shown, or invalid
};

// Both draw in panel units (1280 x 900); the caller applies scale and offset.
void paintPhotoPanel(juce::Graphics& g, const PanelPaintInput& in);
void paintDrawnPanel(juce::Graphics& g, const PanelPaintInput& in);

// The display: two dot-matrix lines and the small title.
void drawLcdCharacters(juce::Graphics& g, const Snapshot& snap);
// The status line of the hovered or focused element.
void drawControlReadout(juce::Graphics& g, const juce::String& text);

// Parts both looks share.
void drawDisplayBacklight(juce::Graphics& g);
void drawFxSlotLamps(juce::Graphics& g, const PanelFrame& frame);
// The eight page lamps: the playing page green in the upper row, the shown page
// red in the lower one, the others dark.
void drawPageLampRows(juce::Graphics& g, const Snapshot& snap, float firstX, float spacing, float playY, float pageY,
                      float size);
void drawLumoBranding(juce::Graphics& g, const juce::Image& badge);
// The running step: the whole key glows green inside a thick ring, with a bar
// under it, so the play head reads at a glance from across the room.
void drawPlayHead(juce::Graphics& g, juce::Rectangle<float> key);
bool isPartKey(Control c);
bool isStepKey(Control c);
// The part (0..13) a part key selects, or -1.
int partOfItem(const HardwarePanel::Item& item);

// Fixed areas (panel units) that the timer repaints when their content changes.
juce::Rectangle<float> displayArea();
juce::Rectangle<float> readoutArea();
juce::Rectangle<float> pageLampArea();
juce::Rectangle<float> fxSlotLampArea();
juce::Rectangle<float> waveCountArea();
// Everything an item's drawing can touch, its label and focus ring included.
juce::Rectangle<float> itemPaintArea(const HardwarePanel::Item& item);
} // namespace kiv::ui
