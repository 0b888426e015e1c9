/*
 * Draws the overlays that change with the panel's state, plus the branding, and reports which
 * rectangles those drawings occupy. The functions keep no state and draw in whatever transform the
 * caller has set, choosing their own colours and leaving the last one active. The area functions
 * repeat coordinates used by the drawing code, so a drawing that moves needs its area moved too,
 * or a partial repaint leaves old pixels behind.
 */
#include "ui/PanelPainter.h"

#include "ui/LcdFont.h"
#include "ui/PanelLayout.h"
#include "ui/PanelLettering.h"
#include "ui/PanelPalette.h"

namespace kiv::ui
{
using namespace palette;

bool isPartKey(Control c) { return c == Control::DrumPart || c == Control::SynthPart; }
bool isStepKey(Control c) { return c == Control::StepKey; }

// Drum keys keep their index and synth keys follow on: synth key 0 is part 9, key 4 is part 13.
// The accent keys are separate controls and give -1.
int partOfItem(const HardwarePanel::Item& item)
{
    if (item.control == Control::DrumPart && item.index >= 0 && item.index < 9)
        return item.index;
    if (item.control == Control::SynthPart && item.index >= 0 && item.index < 5)
        return item.index + 9;
    return -1;
}

void drawDisplayBacklight(juce::Graphics& g)
{
    g.setGradientFill(
        juce::ColourGradient::vertical(juce::Colour(0xffffb33c), 262.0f, juce::Colour(0xffef9824), 358.0f));
    g.fillRoundedRectangle(112, 261, 183, 98, 4);
}

void drawLcdCharacters(juce::Graphics& g, const Snapshot& snap)
{
    drawLcdLine(g, snap.line1, 119, 274, 170, 2.75f);
    drawLcdLine(g, snap.line2, 119, 314, 170, 2.75f);
    const auto title = snap.title.toUpperCase();
    if (title.isEmpty())
        return;
    const int n = title.length();
    const float p = lcdPitch(n, 75, 1.25f);
    // Right-aligns the title at x = 290, counting six pitches per character: at a pitch of 1.25,
    // eight characters take 60 units and start at 230.
    drawLcdLine(g, title, 290.0f - 6.0f * static_cast<float>(n) * p, 343, 75, 1.25f);
}

void drawPageLampRows(juce::Graphics& g, const Snapshot& snap, float firstX, float spacing, float playY, float pageY,
                      float size)
{
    // Pages count from 0, and a page number outside 0 to 7 leaves its row dark.
    for (int i = 0; i < 8; ++i)
    {
        const float x = firstX + spacing * static_cast<float>(i);
        g.setColour(snap.playPage == i ? green : ink);
        g.fillEllipse(x, playY, size, size);
        g.setColour(snap.page == i ? red : ink);
        g.fillEllipse(x, pageY, size, size);
    }
}

void drawFxSlotLamps(juce::Graphics& g, const PanelFrame& frame)
{
    static constexpr float ys[] = { 463, 484, 505 };
    for (std::size_t i = 0; i < 3; ++i)
    {
        // An empty slot draws nothing, so the surface beneath stays visible; 2 is green and other
        // values are dark.
        if (frame.fxSlots[i] == 0)
            continue;
        g.setColour(frame.fxSlots[i] == 2 ? green : ink);
        g.fillEllipse(753, ys[i], 10, 10);
    }
}

void drawPlayHead(juce::Graphics& g, juce::Rectangle<float> key)
{
    g.setColour(green.withAlpha(0.6f));
    g.fillRoundedRectangle(key, 5.0f);
    g.setColour(green);
    g.drawRoundedRectangle(key.reduced(1.0f), 5.0f, 3.5f);
    // The bar ends 6.5 units below the cap. For a step key that is y = 838, inside itemPaintArea
    // only because the hit rectangle's margin of 10 reaches 843.
    g.fillRoundedRectangle(key.getX() + 4.0f, key.getBottom() + 2.5f, key.getWidth() - 8.0f, 4.0f, 2.0f);
}

void drawControlReadout(juce::Graphics& g, const juce::String& text)
{
    if (text.isEmpty())
        return;
    drawPanelLettering(g, text, readoutArea().reduced(0.0f), 24, offWhite, ink.withAlpha(0.9f),
                       juce::Justification::centredLeft);
}

void drawLumoBranding(juce::Graphics& g, const juce::Image& badge)
{
    const juce::Colour bright { 0xffedf7f9 };
    drawPanelLettering(g, "LUMO", { 59, 86, 112, 43 }, 39, bright, ink.withAlpha(0.72f), juce::Justification::centred);
    drawPanelLettering(g, "KIV STUDIO", { 177, 89, 245, 38 }, 29, bright, ink.withAlpha(0.72f),
                       juce::Justification::centredLeft);
    drawPanelLettering(g, "LUMO  MUSIC PRODUCTION STATION", { 111, 229, 186, 25 }, 17, ink, offWhite.withAlpha(0.55f),
                       juce::Justification::centredLeft);
    drawPanelLettering(g, "POWERED BY VELANDO", { 834, 873, 193, 20 }, 15, offWhite.withAlpha(0.88f),
                       ink.withAlpha(0.65f), juce::Justification::centredRight);
    if (! badge.isValid())
        return;

    // Without the saved state, the rotation and the clip below would apply to whatever is drawn
    // next.
    juce::Graphics::ScopedSaveState state(g);
    // Turns the badge by 5.5 degrees about the middle of its 160 x 155 image, then moves that
    // middle to 650, 120.5.
    g.addTransform(juce::AffineTransform::rotation(0.09599311f, 80.0f, 77.5f).translated(570.0f, 43.0f));
    juce::DropShadow(juce::Colours::black.withAlpha(0.48f), 1, { 1, 1 }).drawForImage(g, badge);
    g.setColour(juce::Colour(0xffe7dfc7).withAlpha(0.72f));
    // With the last argument true, the image's alpha is filled with the current colour; four
    // copies shifted by one unit make an outline.
    g.drawImageAt(badge, -1, 0, true);
    g.drawImageAt(badge, 1, 0, true);
    g.drawImageAt(badge, 0, -1, true);
    g.drawImageAt(badge, 0, 1, true);
    g.setColour(juce::Colour(0xffe4dfd0));
    g.drawImageAt(badge, 0, 0, true);
    g.setOpacity(1.0f);
    g.drawImageAt(badge, 0, 0);

    // Clipping to the badge's own alpha keeps the gloss off its transparent corners.
    g.reduceClipRegion(badge, {});
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.13f), 34, 5,
                                           juce::Colours::white.withAlpha(0.0f), 105, 94, false));
    g.fillRect(0, 0, 160, 95);
    juce::Path curve;
    curve.startNewSubPath(24, 89);
    curve.cubicTo(59, 78, 106, 94, 143, 85);
    g.setColour(juce::Colours::black.withAlpha(0.15f));
    g.strokePath(curve, juce::PathStrokeType(2.4f));
    g.setColour(juce::Colours::white.withAlpha(0.22f));
    g.strokePath(curve, juce::PathStrokeType(1.5f), juce::AffineTransform::translation(0.0f, -1.9f));
}

juce::Rectangle<float> displayArea() { return { 106, 256, 195, 108 }; }
juce::Rectangle<float> readoutArea() { return { 55, 43, 445, 29 }; }
juce::Rectangle<float> pageLampArea() { return { 668, 719, 310, 50 }; }
juce::Rectangle<float> fxSlotLampArea() { return { 751, 461, 14, 56 }; }
juce::Rectangle<float> waveCountArea() { return waveCountLegend().area.expanded(2.0f); }

juce::Rectangle<float> itemPaintArea(const HardwarePanel::Item& item)
{
    // Shadows, the focus ring and the ribbon's dot reach a few units outside.
    auto area = item.bounds.expanded(10.0f);
    // The cap needs its own margin: the FILTER TYPE cap starts at x = 1049, but its hit rectangle
    // with 10 units added starts at 1050.
    if (item.kind == HardwarePanel::KindKey)
        area = area.getUnion(visualKeyRect(item).expanded(6.0f));
    // Adds the label strip above the knob. The union is one enclosing rectangle, so the 18 units
    // at the sides apply over the full height.
    if (item.kind == HardwarePanel::KindKnob)
        area = area.getUnion(
            { item.bounds.getX() - 18.0f, item.bounds.getY() - 22.0f, item.bounds.getWidth() + 36.0f, 22.0f });
    return area;
}
} // namespace kiv::ui
