// The photo look: the prepared picture with only the changing parts drawn over it.
#include "ui/PanelLayout.h"
#include "ui/PanelPainter.h"
#include "ui/PanelPalette.h"

#include <cmath>

namespace kiv::ui
{
namespace
{
using namespace palette;
using Item = HardwarePanel::Item;

// Selects the bigger cap radius and the thicker pointer by control, not by measuring the bounds.
bool isLargeKnob(Control c) { return c == Control::Value || c == Control::EffectType || c == Control::OscType; }

juce::Point<float> pointerEnd(juce::Point<float> c, float length, float value)
{
    const float theta = (1.56f * value + 0.72f) * juce::MathConstants<float>::pi;
    return { c.x + length * std::cos(theta), c.y + length * std::sin(theta) };
}

void drawPhotoKnob(juce::Graphics& g, const Item& item, const ItemFrame& f)
{
    const auto c = item.bounds.getCentre();
    const float side = juce::jmin(item.bounds.getWidth(), item.bounds.getHeight());
    // The radius comes from the shorter side, so VALUE (91) gets 38.2, OSC TYPE (94) gets 35.7 and
    // MASTER VOLUME (67) gets 23.5.
    const float r = side * (item.control == Control::Value ? 0.42f : isLargeKnob(item.control) ? 0.38f : 0.35f);

    g.setColour(ink.withAlpha(0.52f));
    // The shadow is 1.4 units larger than the cap all round and shifted 1.4 left and 1.6 down; it
    // must come before the opaque cap, which covers its middle.
    g.fillEllipse(c.x - r - 1.4f - 1.4f, c.y - r - 1.4f + 1.6f, 2.0f * r + 2.8f, 2.0f * r + 2.8f);

    const auto top = f.available ? juce::Colour(0xffeff2ef) : silver.darker(0.28f);
    const auto bottom = f.available ? juce::Colour(0xffa9b0af) : silver.darker(0.57f);
    g.setGradientFill(juce::ColourGradient(top, c.x - 0.3f * r, c.y - r, bottom, c.x + 0.35f * r, c.y + r, false));
    const juce::Rectangle<float> cap { c.x - r, c.y - r, 2.0f * r, 2.0f * r };
    g.fillEllipse(cap);
    g.setColour(ink.withAlpha(0.46f));
    g.drawEllipse(cap, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.34f));
    g.drawEllipse(cap.reduced(2.0f), 0.8f);

    g.setColour(f.available ? ink : ink.withAlpha(0.45f));
    // The pointer stops at 0.86 of the radius, inside the rim, and still shows the value when the
    // knob is unavailable.
    g.drawLine({ c, pointerEnd(c, 0.86f * r, f.value) }, isLargeKnob(item.control) ? 3.3f : 2.7f);
}

// Works from fixed coordinates and not from the element's bounds, so moving the ARPEGGIATOR row in
// the layout means changing the numbers here as well.
void drawPhotoSlider(juce::Graphics& g, const ItemFrame& f)
{
    g.setColour(ink.withAlpha(0.84f));
    g.fillRoundedRectangle(211, 644, 20, 188, 6);
    g.setColour(juce::Colour(0xffdce3df).withAlpha(0.88f));
    g.drawRoundedRectangle(213, 646, 16, 184, 5, 1.2f);

    // The handle's top edge runs from 808 at value 0 through 737 at 0.5 to 666 at 1. At 0 its
    // lower edge is 830, level with the bottom of the track's outline.
    const float y = 808.0f - 142.0f * f.value;
    g.setColour(ink.withAlpha(0.45f));
    g.fillRoundedRectangle(183, y + 3.0f, 63, 22, 2.5f);
    const auto top = f.available ? juce::Colour(0xffe2e6df) : juce::Colour(0xff979e9b);
    const auto bottom = f.available ? juce::Colour(0xffa5aca9) : juce::Colour(0xff747a78);
    g.setGradientFill(juce::ColourGradient::vertical(top, y, bottom, y + 21.0f));
    g.fillRoundedRectangle(181, y, 63, 22, 2.5f);
    g.setColour(juce::Colours::white.withAlpha(0.58f));
    g.drawLine(185, y + 2.0f, 240, y + 2.0f, 1.0f);
}

// Fills with the colour already set on g, so callers choose it first.
void fillKeyShape(juce::Graphics& g, const Item& item, juce::Rectangle<float> r, float radius)
{
    if (item.control == Control::Shift)
        g.fillEllipse(r);
    else
        g.fillRoundedRectangle(r, radius);
}

// The cap itself comes from the picture; only its state is added. The pressed tint goes under the
// lamp so it does not dim it, while the unavailable tint goes last and dims the lamp too.
void drawPhotoKey(juce::Graphics& g, const Item& item, const ItemFrame& f)
{
    const auto v = visualKeyRect(item);
    const bool shift = item.control == Control::Shift;
    const float radius = isPartKey(item.control) || isStepKey(item.control) ? 4.0f : 5.0f;

    if (f.pressed)
    {
        g.setColour(ink.withAlpha(0.12f));
        fillKeyShape(g, item, v.reduced(3.0f), radius);
    }
    if (f.lit)
    {
        const auto colour = item.control == Control::Rec || isStepKey(item.control) ? red
                            : item.control == Control::PlayPause                    ? green
                                                                                    : juce::Colour(0xffd4f2a3);
        g.setColour(colour.withAlpha(0.78f));
        // The lamp is 6 wide and ends 3 units from the cap's right edge: step key 0 ends at 353.5,
        // so its lamp spans 344.5 to 350.5. SHIFT is an ellipse without a corner to hold it, so
        // its lamp is centred.
        const float x = shift ? v.getCentreX() - 3.0f : v.getRight() - 9.0f;
        g.fillEllipse(x, v.getY() + 3.0f, 6, 6);
    }
    if (f.pressed)
    {
        g.setColour(ink.withAlpha(0.35f));
        if (shift)
            g.drawEllipse(v.reduced(1.0f), 1.5f);
        else
            g.drawRoundedRectangle(v.reduced(1.0f), 5, 1.5f);
        g.setColour(juce::Colours::white.withAlpha(0.45f));
        g.drawLine(v.getX() + 4.0f, v.getBottom() - 2.0f, v.getRight() - 4.0f, v.getBottom() - 2.0f, 1.0f);
    }
    if (! f.available)
    {
        g.setColour(ink.withAlpha(0.16f));
        fillKeyShape(g, item, v, 4.0f);
    }
}

// Runs after the element's own drawing, for keys and other kinds alike, so the marks lie on top.
void drawMarkers(juce::Graphics& g, const Item& item, const ItemFrame& f, bool ribbonTouched)
{
    const auto& b = item.bounds;
    if (f.muted)
    {
        g.setColour(red.withAlpha(0.9f));
        g.fillEllipse(b.getCentreX() - 3.0f, b.getY() + 3.0f, 6, 6);
    }
    if (f.soloed)
    {
        g.setColour(amber.withAlpha(0.9f));
        // Offset from the mute dot by 8 units, which leaves 2 between them when a part is both
        // muted and soloed.
        g.fillEllipse(b.getCentreX() + 5.0f, b.getY() + 3.0f, 6, 6);
    }
    if (f.playing)
        drawPlayHead(g, visualKeyRect(item));
    if (item.control == Control::Ribbon && ribbonTouched)
    {
        g.setColour(juce::Colours::white.withAlpha(0.28f));
        g.drawRoundedRectangle(b.reduced(2.0f), 5, 1.0f);
    }
    // Comes last so the ring stays visible over the play head. It follows a key's cap but another
    // element's bounds, and reaches 3 units outside, within the margins of itemPaintArea.
    if (f.focused)
    {
        const auto ring = (item.kind == HardwarePanel::KindKey ? visualKeyRect(item) : b).expanded(2.0f);
        g.setColour(green);
        if (item.control == Control::Shift)
            g.drawEllipse(ring, 2.0f);
        else
            g.drawRoundedRectangle(ring, 6, 2.0f);
    }
}
} // namespace

// Paints from back to front: picture, branding, display, lamps, then the elements. The frame must
// hold at least as many item states as there are items, in the same order, because both are read
// with one index.
void paintPhotoPanel(juce::Graphics& g, const PanelPaintInput& in)
{
    const auto& frame = in.frame;
    const auto& snap = frame.snapshot;

    // Down to panel size the smaller copy looks the same and saves resampling
    // the full picture on every paint.
    if (in.sized.isValid())
        g.drawImage(in.sized, { 0.0f, 0.0f, kPanelWidth, kPanelHeight });
    else
    {
        // The factor includes the caller's scale, so 1 means one pixel per panel unit. Above that,
        // or without a smaller copy, the full picture is used.
        const bool small = in.smallPhoto.isValid() && g.getInternalContext().getPhysicalPixelScaleFactor() <= 1.0f;
        g.drawImage(small ? in.smallPhoto : in.photo, { 0.0f, 0.0f, kPanelWidth, kPanelHeight });
    }
    drawLumoBranding(g, in.badge);

    g.setColour(juce::Colour(0xff3b3d39));
    g.fillRoundedRectangle(108, 258, 191, 104, 5);
    drawDisplayBacklight(g);
    g.setColour(ink.withAlpha(0.055f));
    // The lines run from y = 264 to 357, inside the backlight, and are drawn before the characters
    // so they do not stripe them.
    for (int i = 0; i < 32; ++i)
    {
        const auto y = static_cast<float>(264 + 3 * i);
        g.drawLine(113, y, 294, y, 1.0f);
    }
    drawLcdCharacters(g, snap);

    drawPageLampRows(g, snap, 672.0f, 35.6f, 723, 744, 9);
    drawFxSlotLamps(g, frame);

    for (std::size_t i = 0; i < in.items.size(); ++i)
    {
        const auto& item = in.items[i];
        const auto& f = frame.items[i];
        switch (item.kind)
        {
            case HardwarePanel::KindSlider: drawPhotoSlider(g, f); break;
            case HardwarePanel::KindKnob: drawPhotoKnob(g, item, f); break;
            case HardwarePanel::KindRibbon:
                if (f.available && frame.ribbonTouched)
                {
                    const auto& b = item.bounds;
                    g.setColour(juce::Colours::white.withAlpha(0.18f));
                    // The value is measured up from the ribbon's bottom edge: 0 is y = 842, 0.5 is
                    // 736.5 and 1 is 631. At either end half of the dot lies outside the bounds.
                    g.fillEllipse(b.getCentreX() - 8.0f, b.getBottom() - f.value * b.getHeight() - 8.0f, 16, 16);
                }
                break;
            default: drawPhotoKey(g, item, f); break;
        }
        drawMarkers(g, item, f, frame.ribbonTouched);
    }
}
} // namespace kiv::ui
