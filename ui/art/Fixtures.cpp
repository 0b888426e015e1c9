/*
 * Draws the parts of the panel that lie behind glass or in a recess: display, valve window,
 * ribbon, slider well and lamps. drawFixtures() is the way in and passes its Graphics, in panel
 * units, to one helper for each kind of part. The helpers build depth by order, laying fills first
 * and putting shade or reflections over them. The display, valves and lamps stand at fixed
 * coordinates, while the ribbon and the slider's well take their bounds from the item list.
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

// Shadows and clips need a Path where the fills take a rectangle. Pass the same rectangle and
// radius as the fill, or the shade won't follow its edge.
juce::Path roundedPath(R r, float radius)
{
    juce::Path p;
    p.addRoundedRectangle(r, radius);
    return p;
}

juce::Path ellipsePath(R r)
{
    juce::Path p;
    p.addEllipse(r);
    return p;
}

// Dark glass behind the display's characters: the program paints the
// backlight and the dots, so only the bezel and rim of the glass show.
void displayWindow(juce::Graphics& g)
{
    using namespace ui::palette;
    const R bezel(103, 253, 201, 113);
    g.setColour(Colour(0xff1b2125));
    g.fillRoundedRectangle(bezel, 6);
    // Drawn before the glass, which is 3 units smaller on each side and leaves this shade visible
    // on the border alone.
    innerShadow(g, roundedPath(bezel, 6), juce::Colours::black.withAlpha(0.8f), { 0, 1.5f }, 2.5f);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    // A light line just under the lower edge, at 366.6, makes the bezel look sunk. It stops 5
    // units short at both ends because the corners are round.
    g.drawLine(bezel.getX() + 5, bezel.getBottom() + 0.6f, bezel.getRight() - 5, bezel.getBottom() + 0.6f, 0.8f);
    const R glass = bezel.reduced(3);
    g.setGradientFill(juce::ColourGradient(Colour(0xff20282c), glass.getX(), glass.getY(), Colour(0xff0b0f11),
                                           glass.getRight(), glass.getBottom(), false));
    g.fillRoundedRectangle(glass, 4);
    // A faint reflection across the glass.
    juce::Path sheen;
    sheen.startNewSubPath(glass.getX(), glass.getY());
    sheen.lineTo(glass.getX() + 90, glass.getY());
    sheen.lineTo(glass.getX() + 40, glass.getBottom());
    sheen.lineTo(glass.getX(), glass.getBottom());
    sheen.closeSubPath();
    g.saveState();
    g.reduceClipRegion(roundedPath(glass, 4));
    g.setColour(juce::Colours::white.withAlpha(0.045f));
    g.fillPath(sheen);
    g.restoreState();
}

// The valve window: a chrome-ringed porthole of smoked glass with two valves
// glowing faintly behind it.
void valveWindow(juce::Graphics& g)
{
    using namespace ui::palette;
    const R outer(511, 44, 274, 180);
    softShadow(g, ellipsePath(outer), juce::Colours::black.withAlpha(0.85f), { 0, 3 }, 5);
    juce::ColourGradient chrome(Colour(0xffe4e9eb), outer.getX(), outer.getY(), Colour(0xff4a5256), outer.getX(),
                                outer.getBottom(), false);
    chrome.addColour(0.45, Colour(0xff8a9498));
    chrome.addColour(0.55, Colour(0xffc3cacd));
    g.setGradientFill(chrome);
    g.fillEllipse(outer);
    const R ring = outer.reduced(7);
    // Runs from dark to light, against the chrome's light to dark, so the ring reads as a bevel
    // sloping inwards.
    g.setGradientFill(juce::ColourGradient(Colour(0xff2f373b), ring.getX(), ring.getY(), Colour(0xffcfd6d8),
                                           ring.getX(), ring.getBottom(), false));
    g.fillEllipse(ring);
    const R glass = ring.reduced(3);
    // The last argument makes this radial: the warm colour is centred 30 units below the middle,
    // level with the lower half of the valves, and fades out towards the top-left corner, 168
    // units away.
    g.setGradientFill(juce::ColourGradient(Colour(0xff2a160d), glass.getCentreX(), glass.getCentreY() + 30,
                                           Colour(0xff080605), glass.getX(), glass.getY(), true));
    g.fillEllipse(glass);

    g.saveState();
    // The heater glow spreads beyond its own ellipse; the clip keeps it off the chrome ring.
    g.reduceClipRegion(ellipsePath(glass));
    for (const float x : { 565.0f, 665.0f })
    {
        const R tube(x, 72, 55, 118);
        // Warm glow of the heater, then the glass envelope and the plates.
        softShadow(g, ellipsePath(R(x + 6, 122, 43, 60)), Colour(0xffff8a35).withAlpha(0.55f), { 0, 0 }, 14);
        g.setColour(Colour(0xffb9c3c6).withAlpha(0.12f));
        g.fillRoundedRectangle(tube, 24);
        g.setColour(Colour(0xffdfe6e8).withAlpha(0.25f));
        g.drawRoundedRectangle(tube, 24, 0.9f);
        // Both y values are 0, so the gradient runs purely sideways, from the left edge of the
        // plates at x + 12 to the right edge at x + 43.
        g.setGradientFill(juce::ColourGradient(Colour(0xff5a5f60), x + 12, 0, Colour(0xff1e2122), x + 43, 0, false));
        g.fillRoundedRectangle(R(x + 12, 96, 31, 52), 3);
        g.setColour(Colour(0xff0d0e0f));
        g.fillRect(R(x + 25, 98, 5, 48));
        softShadow(g, roundedPath(R(x + 22, 148, 11, 20), 4), Colour(0xffffa24a).withAlpha(0.85f), { 0, 0 }, 3);
        g.setColour(Colour(0xffffc27a).withAlpha(0.7f));
        g.fillRoundedRectangle(R(x + 25, 152, 5, 12), 2);
        // A getter flash at the top of the envelope.
        g.setColour(Colour(0xff8d8f8c).withAlpha(0.45f));
        g.fillEllipse(R(x + 14, 76, 27, 12));
        g.setColour(juce::Colours::white.withAlpha(0.22f));
        g.fillRoundedRectangle(R(x + 8, 84, 4, 70), 2);
    }
    // Reflections on the smoked glass.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.13f), glass.getX(), glass.getY(),
                                           juce::Colours::white.withAlpha(0.0f), glass.getX() + 90, glass.getY() + 100,
                                           false));
    g.fillEllipse(glass.withTrimmedBottom(60).withTrimmedRight(90));
    g.restoreState();
    // Comes last, so the rim also shades the valves and the reflection. It needs no clip, since
    // innerShadow() stays within its path.
    innerShadow(g, ellipsePath(glass), juce::Colours::black.withAlpha(0.8f), { 0, 3 }, 6);
}

// The ribbon: a satin strip in a dark bezel.
void ribbon(juce::Graphics& g, R r)
{
    using namespace ui::palette;
    // The bezel reaches 4 units outside the item's bounds, and the position marks reach 11 units
    // to the left of them.
    const R bezel = r.expanded(4);
    g.setColour(Colour(0xff0a1117));
    g.fillRoundedRectangle(bezel, 7);
    innerShadow(g, roundedPath(bezel, 7), juce::Colours::black.withAlpha(0.7f), { 0, 1.5f }, 2);
    juce::ColourGradient satin(Colour(0xff5b666c), r.getX(), 0, Colour(0xff3a4449), r.getRight(), 0, false);
    satin.addColour(0.3, Colour(0xff76838a));
    satin.addColour(0.65, Colour(0xff4b565c));
    g.setGradientFill(satin);
    g.fillRoundedRectangle(r, 5);
    g.saveState();
    g.reduceClipRegion(roundedPath(r, 5));
    g.setColour(juce::Colours::black.withAlpha(0.035f));
    // Hairlines half a unit wide, 2 units apart; their very low alpha makes them read as a satin
    // texture rather than as stripes.
    for (float x = r.getX() + 2; x < r.getRight(); x += 2)
        g.fillRect(R(x, r.getY(), 0.5f, r.getHeight()));
    g.restoreState();
    innerShadow(g, roundedPath(r, 5), juce::Colours::black.withAlpha(0.55f), { 0, 2 }, 3);
    // Printed position marks beside the strip.
    g.setColour(offWhite.withAlpha(0.55f));
    for (int i = 0; i <= 8; ++i)
    {
        // Marks go up from the bottom: on a strip 160 high they are 20 apart, with the ends and
        // the middle longer. They stop 6 units left of the strip, 2 clear of the bezel.
        const float y = r.getBottom() - r.getHeight() * static_cast<float>(i) / 8.0f;
        const float len = (i % 4 == 0) ? 5.0f : 3.0f;
        g.fillRect(R(r.getX() - 5 - len - 1, y - 0.5f, len, 1));
    }
}

// The arpeggiator slider's well and scale; the program draws its slot and thumb.
void sliderWell(juce::Graphics& g, R r)
{
    using namespace ui::palette;
    const R well(r.getX() + 2, r.getY(), r.getWidth() - 4, r.getHeight());
    g.setColour(Colour(0xff0c1a23).withAlpha(0.55f));
    g.fillRoundedRectangle(well, 5);
    innerShadow(g, roundedPath(well, 5), juce::Colours::black.withAlpha(0.6f), { 0, 1.5f }, 2.5f);
    g.setColour(Colour(0xff05090c));
    // This slot and the scale below have fixed coordinates and don't follow r, so moving the
    // slider item means changing them too.
    g.fillRoundedRectangle(R(211, 644, 20, 188), 6);
    g.setColour(offWhite.withAlpha(0.6f));
    for (int i = 0; i <= 10; ++i)
    {
        // Marks climb from 819 to 677 in steps of 14.2, with 0, 5 and 10 longer. The left row ends
        // at 206 and the right row starts at 236, both 5 units from the slot.
        const float y = 808.0f - 14.2f * static_cast<float>(i) + 11.0f;
        const float len = (i % 5 == 0) ? 11.0f : 7.0f;
        g.fillRect(R(206 - len, y - 0.5f, len, 1));
        g.fillRect(R(236, y - 0.5f, len, 1));
    }
}

// An unlit lamp: a dark lens in a small chrome bezel.
void lampWindow(juce::Graphics& g, R dot)
{
    // Bezel and lens are darker above and lighter below, as a hollow looks when lit from above;
    // the small spot at the upper left is the reflection on the lens.
    const R bezel = dot.expanded(2.2f);
    g.setGradientFill(juce::ColourGradient(Colour(0xff2a3338), bezel.getX(), bezel.getY(), Colour(0xffa7b1b5),
                                           bezel.getX(), bezel.getBottom(), false));
    g.fillEllipse(bezel);
    g.setGradientFill(juce::ColourGradient(Colour(0xff1a1f22), dot.getCentreX(), dot.getY(), Colour(0xff3a4044),
                                           dot.getCentreX(), dot.getBottom(), false));
    g.fillEllipse(dot);
    g.setColour(juce::Colours::white.withAlpha(0.35f));
    g.fillEllipse(R(dot.getX() + dot.getWidth() * 0.25f, dot.getY() + dot.getHeight() * 0.18f, dot.getWidth() * 0.3f,
                    dot.getHeight() * 0.22f));
}
} // namespace

// The shadows are built at the thread's pixelsPerUnit(), so g has to carry the same scale for them
// to line up with the fills.
void drawFixtures(juce::Graphics& g, const std::vector<Item>& items)
{
    displayWindow(g);
    valveWindow(g);
    for (const auto& it : items)
    {
        if (it.kind == ui::PanelItem::KindRibbon)
            ribbon(g, it.bounds);
        else if (it.kind == ui::PanelItem::KindSlider)
            sliderWell(g, it.bounds);
    }
    // Page lamps: the playing page above, the shown page below.
    for (int i = 0; i < 8; ++i)
    {
        // Eight columns from 672 to 921.2. The rows are 21 apart, which leaves a gap between the 9
        // unit lamps even with 2.2 units of bezel around each.
        const float x = 672.0f + 35.6f * static_cast<float>(i);
        lampWindow(g, R(x, 723, 9, 9));
        lampWindow(g, R(x, 744, 9, 9));
    }
    // The three effect-slot lamps.
    for (const float y : { 463.0f, 484.0f, 505.0f })
        lampWindow(g, R(753, y, 10, 10));
}
} // namespace kiv::panelart
