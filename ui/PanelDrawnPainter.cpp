// The drawn look: a stylised panel from shapes and text, used without a picture.
#include "ui/PanelLayout.h"
#include "ui/PanelLettering.h"
#include "ui/PanelPainter.h"
#include "ui/PanelPalette.h"

#include <cmath>

namespace kiv::ui
{
namespace
{
using namespace palette;
using Item = HardwarePanel::Item;

// Paints back to front, each plate over the last, so the order of the fills matters. Coordinates
// are panel units.
void drawSurface(juce::Graphics& g)
{
    g.fillAll(navy);
    g.setColour(juce::Colour(0xff10232f));
    g.fillRoundedRectangle(25, 71, 1230, 801, 12);
    g.setColour(blue);
    g.fillRoundedRectangle(31, 75, 1218, 793, 9);
    g.setColour(lightBlue.withAlpha(0.36f));
    for (int x = 45; x <= 1237; x += 4)
        g.drawVerticalLine(x, 75, 866);

    g.setColour(ink.withAlpha(0.85f));
    g.fillRoundedRectangle(39, 78, 795, 530, 7);
    g.setColour(blue);
    g.fillRoundedRectangle(49, 88, 775, 510, 4);
    g.setColour(silver);
    g.fillRoundedRectangle(65, 228, 524, 163, 8);
    g.fillRect(31, 516, 600, 90);
    g.setColour(ink);
    g.drawRoundedRectangle(65, 228, 524, 163, 8, 2);
}

// Each valve is three nested shapes sharing one centre line: widths 55, 41 and 27 at offsets 0, 7
// and 14. The dark glass ends at y = 185 like the glow behind it, so the glow shows as a rim at
// the sides and top but not at the bottom.
void drawValveSection(juce::Graphics& g)
{
    g.setColour(ink);
    g.fillEllipse(509, 38, 278, 188);
    g.setColour(juce::Colour(0xff63321e));
    g.fillEllipse(537, 54, 220, 154);
    for (const float x : { 565.0f, 665.0f })
    {
        g.setColour(juce::Colour(0xffff8a35).withAlpha(0.6f));
        g.fillRoundedRectangle(x, 78, 55, 107, 16);
        g.setColour(ink);
        g.fillRoundedRectangle(x + 7.0f, 85, 41, 100, 12);
        g.setColour(juce::Colour(0xffff8842).withAlpha(0.38f));
        g.fillRoundedRectangle(x + 14.0f, 132, 27, 45, 12);
    }
}

void drawDisplay(juce::Graphics& g, const Snapshot& snap)
{
    g.setColour(juce::Colour(0xff353a3a));
    g.fillRoundedRectangle(108, 258, 191, 104, 5);
    drawDisplayBacklight(g);
    g.setColour(juce::Colour(0xff332014).withAlpha(0.055f));
    // The two loops form one set of rows 3 units apart: the first ends at 332 and the second
    // starts at 335. They go over the backlight but under the characters, which are drawn last.
    for (int i = 0; i < 24; ++i)
        g.drawHorizontalLine(263 + 3 * i, 112, 295);
    for (int i = 0; i < 8; ++i)
        g.drawHorizontalLine(335 + 3 * i, 112, 295);
    drawLcdCharacters(g, snap);
}

void drawLegends(juce::Graphics& g, int wavCount)
{
    auto draw = [&g](const PanelLegend& legend, const juce::String& text)
    {
        drawText(g, text, legend.area, legend.height, legend.colour,
                 legend.centred ? juce::Justification::centred : juce::Justification::centredLeft);
    };
    for (const auto& legend : panelLegends())
        if (! legend.underBranding)
            draw(legend, legend.text);
    const auto wave = waveCountLegend();
    // The count is joined directly to the legend's text, so any space between them must come from
    // that text.
    draw(wave, juce::String(wavCount) + wave.text);

    g.setColour(juce::Colour(0xffc1d4dc).withAlpha(0.65f));
    g.drawRect(juce::Rectangle<float>(837, 77, 196, 300), 1.0f);
    g.drawRect(juce::Rectangle<float>(1034, 77, 209, 300), 1.0f);
    g.drawRect(juce::Rectangle<float>(837, 379, 196, 227), 1.0f);
    g.drawRect(juce::Rectangle<float>(1034, 379, 209, 227), 1.0f);
    g.drawRect(juce::Rectangle<float>(637, 230, 198, 376), 1.0f);
    g.drawLine(31, 610, 1247, 610, 1.0f);
    g.drawLine(278, 610, 278, 869, 1.0f);
    g.drawLine(280, 714, 1246, 714, 1.0f);
}

void drawPageLamps(juce::Graphics& g, const Snapshot& snap) { drawPageLampRows(g, snap, 680.0f, 37.0f, 736, 756, 10); }

void drawSlider(juce::Graphics& g, const Item& item, const ItemFrame& f)
{
    const auto& b = item.bounds;
    g.setColour(ink);
    g.fillRoundedRectangle(b.getX() + 26.0f, b.getY() + 4.0f, juce::jmax(0.0f, b.getWidth() - 52.0f),
                           juce::jmax(0.0f, b.getHeight() - 8.0f), 3);
    g.setColour(f.available ? silver : silver.darker(0.4f));
    // The cap's top edge runs from 17 units above the bottom at value 0 to 17 below the top at
    // value 1. In a slider 134 high that is 100 units of travel, and 0.5 puts the edge at
    // mid-height.
    g.fillRoundedRectangle(b.getX() + 6.0f, b.getBottom() - 17.0f - f.value * (b.getHeight() - 34.0f), 59, 22, 3);
}

void drawRibbon(juce::Graphics& g, const Item& item, const ItemFrame& f, bool touched)
{
    const auto& b = item.bounds;
    g.setColour(f.available ? silver : silver.darker(0.4f));
    g.fillRoundedRectangle(b, 5);
    if (f.available)
    {
        // Higher values sit nearer the top. The limits hold the centre of the 8-unit dot 4 units
        // from either end, so the whole dot stays on the ribbon at 0 and 1.
        const float t = juce::jlimit(b.getY() + 4.0f, b.getBottom() - 4.0f, b.getBottom() - f.value * b.getHeight());
        g.setColour(touched ? green : ink.withAlpha(0.6f));
        g.fillEllipse(b.getX() + 4.0f, t - 4.0f, 8, 8);
    }
    if (touched)
    {
        g.setColour(green);
        g.drawRoundedRectangle(b.reduced(2.0f), 5, 2);
    }
    drawText(g, "RIBBON", b, 16, ink);
}

void drawKnob(juce::Graphics& g, const Item& item, const ItemFrame& f)
{
    const auto& b = item.bounds;
    const auto c = b.getCentre();
    const float r = 0.43f * juce::jmin(b.getWidth(), b.getHeight());
    g.setColour(ink.withAlpha(0.45f));
    // The shadow is 4 units larger in radius and its centre lies 1 unit lower than the knob's,
    // which makes it heavier below.
    g.fillEllipse(c.x - r - 4.0f, c.y - r - 3.0f, 2.0f * r + 8.0f, 2.0f * r + 8.0f);
    g.setColour(juce::Colour(f.available ? 0xff253b48 : 0xff33414a));
    g.fillEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r);
    g.setColour(juce::Colour(0xff899ba4));
    g.drawEllipse(c.x - r, c.y - r, 2.0f * r, 2.0f * r, 2);
    // Screen y grows downwards, so a growing angle turns clockwise. Value 0 gives 0.72 pi (about
    // 130 degrees, lower left), 0.5 gives 1.5 pi (straight up) and 1 gives 2.28 pi (lower right),
    // a sweep of about 281 degrees.
    const float theta = (1.56f * f.value + 0.72f) * juce::MathConstants<float>::pi;
    g.setColour(offWhite);
    g.drawLine(c.x, c.y, c.x + 0.8f * r * std::cos(theta), c.y + 0.8f * r * std::sin(theta), 4);
    // The label lies outside the item's bounds, 19 units above and 17 wider on each side, so
    // redrawing the bounds alone does not cover it.
    drawText(g, item.label, { b.getX() - 17.0f, b.getY() - 19.0f, b.getWidth() + 34.0f, 19.0f }, 16,
             f.available ? offWhite : offWhite.withAlpha(0.45f));
}

float keyLabelHeight(const Item& item)
{
    switch (item.control)
    {
        case Control::Mute:
        case Control::Solo:
        case Control::Motion:
        case Control::DrumAccent:
        case Control::SynthAccent: return 14;
        case Control::PlayPause: return 18;
        // As large as the key allows, to read on a laptop screen.
        default: return item.bounds.getHeight() > 50.0f ? 22.0f : 16.0f;
    }
}

// Picks the face colour by priority: lit first, then the pale part and step keys, then a grey
// chosen by the key's height on the panel. Darkening for an unavailable key comes last and so
// applies to a lit key too.
void drawKey(juce::Graphics& g, const Item& item, const ItemFrame& f)
{
    const auto& b = item.bounds;
    juce::Colour colour;
    if (f.lit)
        colour = item.control == Control::PlayPause ? green : red;
    else if (isPartKey(item.control) || isStepKey(item.control))
        colour = juce::Colour(0xffcbd0d1);
    else
        colour = juce::Colour(b.getY() >= 516.0f && b.getY() <= 609.0f ? 0xffbfc1c3 : 0xff96a1a8);
    if (! f.available)
        colour = colour.darker(0.8f);

    // Offset by 2 and 3 units, the shadow shows at the right and bottom of the inset body and
    // reaches past the item's bounds on those sides.
    g.setColour(ink.withAlpha(0.7f));
    g.fillRoundedRectangle(b.translated(2.0f, 3.0f), 7);
    g.setColour(colour);
    g.fillRoundedRectangle(b.getX() + 2.0f, b.getY() + 2.0f, b.getWidth() - 4.0f, b.getHeight() - 4.0f, 6);
    const juce::Rectangle<float> outline { b.getX() + 3.0f, b.getY() + 3.0f, b.getWidth() - 6.0f,
                                           b.getHeight() - 6.0f };
    g.setColour(colour.brighter(0.3f));
    g.drawRoundedRectangle(outline, 6, 1);
    drawText(g, item.label, outline, keyLabelHeight(item), f.available ? ink : ink.withAlpha(0.55f));
}
} // namespace

// Draws the fixed parts first and then the items over them in list order. The frame must hold an
// ItemFrame for every item, since both lists are read with the same index.
void paintDrawnPanel(juce::Graphics& g, const PanelPaintInput& in)
{
    const auto& frame = in.frame;
    const auto& snap = frame.snapshot;
    drawSurface(g);
    drawValveSection(g);
    drawDisplay(g, snap);
    drawLegends(g, snap.wavCount);
    drawPageLamps(g, snap);
    drawFxSlotLamps(g, frame);
    drawLumoBranding(g, in.badge);

    for (std::size_t i = 0; i < in.items.size(); ++i)
    {
        const auto& item = in.items[i];
        const auto& f = frame.items[i];
        switch (item.kind)
        {
            case HardwarePanel::KindSlider: drawSlider(g, item, f); break;
            case HardwarePanel::KindRibbon: drawRibbon(g, item, f, frame.ribbonTouched); break;
            case HardwarePanel::KindKnob: drawKnob(g, item, f); break;
            default:
                drawKey(g, item, f);
                if (f.playing)
                    drawPlayHead(g, item.bounds.reduced(1.0f));
                break;
        }
        // LoadWavs is left without the veil, in line with the input code, which lets it act
        // without asking the model.
        if (! f.available && item.control != Control::LoadWavs)
        {
            g.setColour(ink.withAlpha(0.18f));
            g.fillRoundedRectangle(item.bounds, 4);
        }
        // Drawn after the veil so that the ring keeps its full colour. It extends beyond the
        // item's bounds, and an item later in the list can paint over it.
        if (f.focused)
        {
            g.setColour(green);
            g.drawRoundedRectangle(item.bounds.expanded(2.0f), 6, 2);
        }
    }
}
} // namespace kiv::ui
