/*
 * Paints the badge into its own transparent image: a chrome shield, an enamel shield inside it,
 * then waves, gloss, a star and the word. shield() makes both outlines, so the field keeps the
 * form of the rim. renderBadge() works from back to front in a fixed unit box, so the order of its
 * steps is the order of depth.
 */
#include "ui/art/Effects.h"
#include "ui/art/Parts.h"
#include "ui/PanelPalette.h"

namespace kiv::panelart
{
namespace
{
using juce::Colour;
using R = juce::Rectangle<float>;

// A shield: straight shoulders with rounded corners, sides curving into a point.
juce::Path shield(R r)
{
    const float x = r.getX();
    const float y = r.getY();
    const float w = r.getWidth();
    const float h = r.getHeight();
    // The corner scales with the width: 15.84 for the rim, which is 132 wide. The sides run
    // straight to 42% of the height, then two mirrored curves meet at the bottom centre, at (80,
    // 147) for the rim.
    const float corner = w * 0.12f;
    juce::Path p;
    p.startNewSubPath(x + corner, y);
    p.lineTo(x + w - corner, y);
    p.quadraticTo(x + w, y, x + w, y + corner);
    p.lineTo(x + w, y + h * 0.42f);
    p.cubicTo(x + w, y + h * 0.72f, x + w * 0.72f, y + h * 0.88f, x + w * 0.5f, y + h);
    p.cubicTo(x + w * 0.28f, y + h * 0.88f, x, y + h * 0.72f, x, y + h * 0.42f);
    p.lineTo(x, y + corner);
    p.quadraticTo(x, y, x + corner, y);
    p.closeSubPath();
    return p;
}
} // namespace

// The two axes scale separately: 320 x 310 pixels doubles both, while another ratio stretches the
// badge.
juce::Image renderBadge(const Lettering& lettering, int width, int height)
{
    using namespace ui::palette;
    juce::Image badge(juce::Image::ARGB, width, height, true);
    juce::Graphics g(badge);
    // Drawn in a 160 x 155 unit box, scaled to the image.
    g.addTransform(
        juce::AffineTransform::scale(static_cast<float>(width) / 160.0f, static_cast<float>(height) / 155.0f));
    const R outer(14, 8, 132, 139);
    const auto rim = shield(outer);
    // Polished rim.
    juce::ColourGradient chrome(Colour(0xfff4f6f5), outer.getX(), outer.getY(), Colour(0xff5d666a), outer.getRight(),
                                outer.getBottom(), false);
    // Dull at 0.4 and bright again at 0.55, these stops give the rim a second highlight, as on
    // polished metal.
    chrome.addColour(0.4, Colour(0xffaeb6b9));
    chrome.addColour(0.55, Colour(0xffe8ecec));
    g.setGradientFill(chrome);
    g.fillPath(rim);
    g.setColour(Colour(0xff2a3236));
    g.strokePath(rim, juce::PathStrokeType(1.0f));

    // Enamel field.
    const R inner = outer.reduced(7, 7);
    const auto field = shield(inner);
    g.setGradientFill(juce::ColourGradient(lightBlue, inner.getCentreX(), inner.getY() + 20, navy.darker(0.4f),
                                           inner.getCentreX(), inner.getBottom(), false));
    g.fillPath(field);
    g.setColour(Colour(0xff0b1820));
    g.strokePath(field, juce::PathStrokeType(1.2f));

    // A band of three waves across the lower field.
    g.saveState();
    // The clip serves the waves and the gloss, which are both drawn larger than the field; the
    // star and the word come after restoreState() and aren't cut.
    g.reduceClipRegion(field);
    for (int i = 0; i < 3; ++i)
    {
        // The waves sit at 98, 106 and 114, each 0.9 radians further on and fainter: alpha 0.55,
        // 0.43, 0.31.
        const float y0 = 98.0f + 8.0f * static_cast<float>(i);
        juce::Path wave;
        wave.startNewSubPath(inner.getX() - 4, y0);
        for (float x = inner.getX() - 4; x <= inner.getRight() + 4; x += 2.0f)
            wave.lineTo(x, y0 + 3.0f * std::sin((x - 14.0f) * 0.11f + static_cast<float>(i) * 0.9f));
        g.setColour(offWhite.withAlpha(0.55f - 0.12f * static_cast<float>(i)));
        g.strokePath(wave, juce::PathStrokeType(2.0f));
    }
    // Gloss over the top half of the enamel.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.32f), inner.getX(), inner.getY(),
                                           juce::Colours::white.withAlpha(0.0f), inner.getX() + 40, inner.getY() + 70,
                                           false));
    g.fillRect(inner.withHeight(58));
    g.restoreState();

    // Star above the word.
    juce::Path star;
    // Angle 0 points one tip straight up. The outer radius of 10 spans 26 to 46, clear of the
    // word's box, which starts at 52.
    star.addStar({ 80, 36 }, 5, 4.2f, 10.0f, 0.0f);
    g.setColour(amber);
    g.fillPath(star);
    g.setColour(Colour(0xff6b3e0a));
    g.strokePath(star, juce::PathStrokeType(0.7f));

    // The word, embossed: a dark cut below, a light edge above.
    const R word(30, 52, 100, 38);
    lettering.draw(g, "LUMO", word.translated(0, 1.6f), 36, juce::Colours::black.withAlpha(0.6f),
                   juce::Justification::centred);
    lettering.draw(g, "LUMO", word.translated(0, -0.7f), 36, juce::Colours::white.withAlpha(0.7f),
                   juce::Justification::centred);
    lettering.draw(g, "LUMO", word, 36, Colour(0xffe3e8ea), juce::Justification::centred);
    return badge;
}
} // namespace kiv::panelart
