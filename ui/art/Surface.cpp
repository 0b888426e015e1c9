/*
 * Paints the panel's bare metal in separate passes, so that brushing can be applied between the
 * base colours and the light. The base pass fills shell, plate, engine panel and silver strips;
 * the mask repeats the same outlines as brushing strengths; the lighting pass then lays
 * translucent gradients and edge lines over the result. Frames, screws and vents follow on top.
 * The passes share one set of rectangles in 1280 x 900 units, which keeps fills, mask and bevels
 * aligned.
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

// Corner radii are not stored here: the plate's 9, the strip's 8 and the 4 of engine and band are
// repeated in drawSurface, surfaceMask and drawLighting, and must be changed together.
const R plateArea { 31, 75, 1218, 793 };
// Reaches 10 units beyond engineArea on all four sides, which is the width of the dark ring left
// visible once the engine panel is filled over it.
const R engineGroove { 39, 78, 795, 530 };
const R engineArea { 49, 88, 775, 510 };
const R displayStrip { 65, 228, 524, 163 };
// Ends at y = 604, 6 units below the engine area's 598, so it overlaps the groove and has to be
// painted after it.
const R transportBand { 49, 516, 582, 88 };

Colour plateColour() { return ui::palette::blue.interpolatedWith(ui::palette::navy, 0.5f); }

juce::Path rounded(R r, float radius)
{
    juce::Path p;
    p.addRoundedRectangle(r, radius);
    return p;
}

void fillVertical(juce::Graphics& g, const juce::Path& p, Colour top, Colour bottom)
{
    // The gradient runs between the path's own top and bottom, so both end colours are reached
    // exactly at its edges whatever its height; equal x values keep it vertical.
    const auto b = p.getBounds();
    g.setGradientFill(juce::ColourGradient(top, 0, b.getY(), bottom, 0, b.getBottom(), false));
    g.fillPath(p);
}

// Brushed aluminium: a cool silver with a soft sheen across its middle.
void fillSilver(juce::Graphics& g, const juce::Path& p)
{
    const auto b = p.getBounds();
    juce::ColourGradient grad(Colour(0xffc9ced0), b.getX(), b.getY(), Colour(0xff9ea5a9), b.getX(), b.getBottom(),
                              false);
    // The lightest tone lies 35 % of the way down: on the display strip, which starts at 228 and
    // is 163 high, that is at about y = 285.
    grad.addColour(0.35, Colour(0xffd3d8da));
    grad.addColour(0.7, Colour(0xffb2b8bb));
    g.setGradientFill(grad);
    g.fillPath(p);
}

void screw(juce::Graphics& g, juce::Point<float> c)
{
    juce::Path head;
    head.addEllipse(R(11, 11).withCentre(c));
    softShadow(g, head, ui::palette::ink.withAlpha(0.8f), { 0.6f, 1.2f }, 1.6f);
    g.setGradientFill(
        juce::ColourGradient(Colour(0xff8d979c), c.x - 4, c.y - 5, Colour(0xff2d363b), c.x + 4, c.y + 5, false));
    g.fillPath(head);
    g.setColour(Colour(0xff1a2328));
    g.drawEllipse(R(11, 11).withCentre(c), 0.6f);
    // A hex socket.
    juce::Path hex;
    for (int i = 0; i < 6; ++i)
    {
        // Corners are 60 degrees apart; the added 0.3 radians, about 17 degrees, turns the socket
        // off the axes, by the same amount on each screw.
        const float a = juce::MathConstants<float>::pi / 3.0f * static_cast<float>(i) + 0.3f;
        const juce::Point<float> pt(c.x + 2.6f * std::cos(a), c.y + 2.6f * std::sin(a));
        if (i == 0)
            hex.startNewSubPath(pt);
        else
            hex.lineTo(pt);
    }
    hex.closeSubPath();
    g.setColour(Colour(0xff11181c));
    g.fillPath(hex);
}
} // namespace

void drawSurface(juce::Graphics& g)
{
    using namespace ui::palette;
    // Chassis: a dark enamel shell that frames the plate.
    g.setGradientFill(juce::ColourGradient(Colour(0xff0c2535), 0, 0, Colour(0xff06141e), 0, 900, false));
    g.fillRect(R(0, 0, 1280, 900));

    // The face plate sits in a shallow recess of the shell.
    softShadow(g, rounded(plateArea.expanded(3), 11), Colour(0xff02080c).withAlpha(0.9f), { 0, 2 }, 5);
    // Three units larger than the plate all round, so a dark rim remains when the plate is filled
    // over it.
    g.setColour(Colour(0xff10232f));
    g.fillRoundedRectangle(plateArea.expanded(3), 11);
    const auto plate = rounded(plateArea, 9);
    fillVertical(g, plate, plateColour().brighter(0.12f), plateColour().darker(0.18f));

    // The sound engine: a sub-panel set into the plate with a dark groove.
    const auto groove = rounded(engineGroove, 7);
    g.setColour(ink.withAlpha(0.85f));
    g.fillPath(groove);
    const auto engine = rounded(engineArea, 4);
    fillVertical(g, engine, plateColour().brighter(0.05f), plateColour().darker(0.3f));

    // Silver strips: the display bezel and the transport band.
    const auto strip = rounded(displayStrip, 8);
    softShadow(g, strip, ink.withAlpha(0.7f), { 0, 2 }, 3);
    fillSilver(g, strip);
    const auto band = rounded(transportBand, 4);
    softShadow(g, band, ink.withAlpha(0.6f), { 0, 1.5f }, 3);
    fillSilver(g, band);
}

juce::Image surfaceMask(int width, int height)
{
    // Starts fully transparent, so the shell outside the plate gets a mask value of zero. The
    // plate is set to 0.55 and the engine panel and strips to full; the groove ring has no fill of
    // its own and keeps the plate's 0.55.
    juce::Image mask(juce::Image::SingleChannel, width, height, true);
    juce::Graphics g(mask);
    g.addTransform(
        juce::AffineTransform::scale(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 900.0f));
    g.setColour(juce::Colours::white.withAlpha(0.55f));
    g.fillRoundedRectangle(plateArea, 9);
    g.setColour(juce::Colours::white);
    g.fillRoundedRectangle(engineArea, 4);
    g.fillRoundedRectangle(displayStrip, 8);
    g.fillRoundedRectangle(transportBand, 4);
    return mask;
}

void drawLighting(juce::Graphics& g)
{
    using namespace ui::palette;
    // Light from the upper left, falling off towards the lower right.
    juce::ColourGradient light(juce::Colours::white.withAlpha(0.10f), 200, 60, juce::Colours::white.withAlpha(0.0f),
                               900, 700, true);
    // Radial: the centre is at (200, 60) and the second point sets the radius, about 948 units,
    // where the light has faded to nothing.
    g.setGradientFill(light);
    g.fillRect(R(0, 0, 1280, 900));
    // Linear along the diagonal: everything up and left of the line through (600, 400) keeps the
    // transparent start colour, and the shade reaches 0.22 only in the bottom right corner.
    juce::ColourGradient shade(juce::Colours::black.withAlpha(0.0f), 600, 400, juce::Colours::black.withAlpha(0.22f),
                               1280, 900, false);
    g.setGradientFill(shade);
    g.fillRect(R(0, 0, 1280, 900));
    // A broad soft reflection of the studio light across the plate.
    juce::ColourGradient sheen(juce::Colours::white.withAlpha(0.0f), 380, 120, juce::Colours::white.withAlpha(0.0f),
                               820, 760, false);
    // Zero stops at 0.42 and 0.6 confine the reflection to a narrow diagonal band, brightest at
    // 0.5, which passes through (600, 440).
    sheen.addColour(0.42, juce::Colours::white.withAlpha(0.0f));
    sheen.addColour(0.5, juce::Colours::white.withAlpha(0.045f));
    sheen.addColour(0.6, juce::Colours::white.withAlpha(0.0f));
    g.setGradientFill(sheen);
    g.fillRoundedRectangle(plateArea, 9);
    // The shell's rounded front edges catch the light at the top.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.12f), 0, 0,
                                           juce::Colours::white.withAlpha(0.0f), 0, 6, false));
    g.fillRect(R(0, 0, 1280, 6));
    g.setGradientFill(juce::ColourGradient(juce::Colours::black.withAlpha(0.0f), 0, 892,
                                           juce::Colours::black.withAlpha(0.45f), 0, 900, false));
    g.fillRect(R(0, 892, 1280, 8));

    // Bevels: a lit top edge and a shaded bottom edge on the raised parts.
    const auto bevel = [&g](R r, float radius, float strength)
    {
        // Strength scales both alphas: the plate's 0.7 gives white 0.21 and black 0.245. The
        // opposite shifts hold the two outlines 0.9 units apart along the horizontal edges.
        g.setColour(juce::Colours::white.withAlpha(0.3f * strength));
        g.drawRoundedRectangle(r.reduced(0.6f).translated(0, 0.5f), radius, 0.9f);
        g.setColour(juce::Colours::black.withAlpha(0.35f * strength));
        g.drawRoundedRectangle(r.reduced(0.6f).translated(0, -0.4f), radius, 0.7f);
    };
    bevel(plateArea, 9, 0.7f);
    bevel(displayStrip, 8, 1.0f);
    bevel(transportBand, 4, 1.0f);
    // The engine sub-panel is recessed: shade under its top rim.
    innerShadow(g, rounded(engineArea, 4), Colour(0xff02080c).withAlpha(0.75f), { 0, 2.5f }, 4);
    // Drawn after the bevels, so this ink outline, centred on the strip's edge, covers 0.8 units
    // to either side of it.
    g.setColour(ink.withAlpha(0.9f));
    g.drawRoundedRectangle(displayStrip, 8, 1.6f);
}

void drawFrames(juce::Graphics& g)
{
    using namespace ui::palette;
    const auto line = offWhite.withAlpha(0.5f);
    // This one colour serves the frames and the dividing lines below; screw() sets colours of its
    // own, so the lines have to be drawn before it is called.
    g.setColour(line);
    for (const auto& r : { R(837, 77, 196, 300), R(1034, 77, 209, 300), R(837, 379, 196, 227), R(1034, 379, 209, 227),
                           R(637, 230, 198, 376) })
        g.drawRoundedRectangle(r.reduced(2), 4, 1.0f);
    // Dividing lines are filled rectangles one unit thick: one across the plate, one upright at x
    // = 278, and one to the right of the upright.
    g.fillRect(R(31, 610, 1216, 1));
    g.fillRect(R(278, 612, 1, 254));
    g.fillRect(R(280, 713.5f, 966, 1));

    // The shell's corner screws.
    for (const auto& c : { juce::Point<float>(16, 36), juce::Point<float>(1264, 36), juce::Point<float>(16, 884),
                           juce::Point<float>(1264, 884) })
        screw(g, c);

    // Vent slots in the top of the shell.
    for (int i = 0; i < 9; ++i)
    {
        // A pitch of 13 with slots 5 wide leaves gaps of 8; the ninth slot ends at x = 1231. They
        // stop at y = 54, above the plate's rim at 72.
        const R slot(1122.0f + 13.0f * static_cast<float>(i), 20, 5, 34);
        g.setColour(Colour(0xff02070a));
        g.fillRoundedRectangle(slot, 2.5f);
        g.setColour(juce::Colours::white.withAlpha(0.09f));
        g.drawLine(slot.getX() + 0.5f, slot.getBottom() + 0.6f, slot.getRight() - 0.5f, slot.getBottom() + 0.6f, 0.8f);
    }
}
} // namespace kiv::panelart
