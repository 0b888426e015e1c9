#include "ui/art/Effects.h"
#include "ui/art/Parts.h"
#include "ui/PanelPalette.h"

#include <cmath>

namespace kiv::panelart
{
namespace
{
using juce::Colour;
using R = juce::Rectangle<float>;
using ui::Control;

// The cap the program paints over each knob has this share of the knob's
// size as radius; ours sits just under it.
float capShare(Control c)
{
    if (c == Control::Value)
        return 0.42f;
    if (c == Control::EffectType || c == Control::OscType)
        return 0.38f;
    return 0.35f;
}

// Knobs on the silver strip are printed in ink, the rest in off-white.
bool onSilver(Control c) { return c == Control::Value; }

// Where a label would collide with a section title, it sits beside the knob.
bool labelBeside(Control c) { return c == Control::OscType; }

juce::Point<float> polar(juce::Point<float> c, float radius, float v)
{
    // The pointer's sweep: clockwise from lower left (0) over the top to lower right (1).
    const float a = (1.56f * v + 0.72f) * juce::MathConstants<float>::pi;
    return { c.x + radius * std::cos(a), c.y + radius * std::sin(a) };
}

void drawScale(juce::Graphics& g, juce::Point<float> c, float inner, juce::Colour colour)
{
    g.setColour(colour);
    for (int i = 0; i <= 10; ++i)
    {
        const float v = static_cast<float>(i) / 10.0f;
        const float len = (i % 5 == 0) ? 3.0f : 1.8f;
        g.drawLine(juce::Line<float>(polar(c, inner, v), polar(c, inner + len, v)), (i % 5 == 0) ? 1.3f : 0.9f);
    }
}

void drawKnob(juce::Graphics& g, const Item& it, const Lettering& lettering)
{
    using namespace ui::palette;
    const auto c = it.bounds.getCentre();
    const float size = juce::jmin(it.bounds.getWidth(), it.bounds.getHeight());
    // A slimmer skirt leaves room between the rows for large labels.
    const float skirt = size * 0.41f;
    const float cap = size * capShare(it.control) + 0.6f;
    const auto print = onSilver(it.control) ? ink : juce::Colours::white;

    drawScale(g, c, skirt + 1.2f, print.withAlpha(0.8f));
    const auto label = juce::String(it.label);
    if (labelBeside(it.control))
        lettering.draw(g, label, R(c.x + skirt + 7, c.y - 10, 56, 20), 16.5f, print, juce::Justification::centredLeft);
    else
        lettering.draw(g, label, R(it.bounds.getX() - 17, it.bounds.getY() - 17.5f, it.bounds.getWidth() + 34, 18.5f),
                       16.5f, print, juce::Justification::centred);

    juce::Path body;
    body.addEllipse(R(skirt * 2, skirt * 2).withCentre(c));
    softShadow(g, body, juce::Colours::black.withAlpha(0.75f), { 1.5f, 3.5f }, size * 0.07f);
    softShadow(g, body, juce::Colours::black.withAlpha(0.5f), { 0.5f, 1.0f }, 1.2f);

    // The skirt: dark anodised metal, knurled at its edge.
    juce::ColourGradient dark(Colour(0xff3b464d), c.x - skirt * 0.6f, c.y - skirt, Colour(0xff080c0f),
                              c.x + skirt * 0.5f, c.y + skirt, false);
    g.setGradientFill(dark);
    g.fillPath(body);
    const int ridges = juce::roundToInt(skirt * 2.2f);
    for (int i = 0; i < ridges; ++i)
    {
        const float a = juce::MathConstants<float>::twoPi * static_cast<float>(i) / static_cast<float>(ridges);
        const float lit = 0.5f + 0.5f * std::cos(a + 2.3f);
        g.setColour(juce::Colours::white.withAlpha(0.05f + 0.16f * lit));
        const juce::Point<float> dir(std::cos(a), std::sin(a));
        g.drawLine(juce::Line<float>(c + dir * (skirt * 0.86f), c + dir * (skirt - 0.4f)), 0.7f);
    }
    g.setColour(juce::Colours::black.withAlpha(0.6f));
    g.drawEllipse(R(skirt * 2, skirt * 2).withCentre(c), 0.8f);
    // The step from skirt to cap.
    juce::Path shoulder;
    shoulder.addEllipse(R((cap + 2.0f) * 2, (cap + 2.0f) * 2).withCentre(c));
    softShadow(g, shoulder, juce::Colours::black.withAlpha(0.65f), { 0.6f, 1.6f }, 1.8f);
    g.setColour(Colour(0xff12191d));
    g.fillPath(shoulder);

    // The cap: spun aluminium, lit from the upper left.
    const R capArea = R(cap * 2, cap * 2).withCentre(c);
    juce::ColourGradient metal(Colour(0xffeff2ef), c.x - 0.3f * cap, c.y - cap, Colour(0xffa9b0af), c.x + 0.35f * cap,
                               c.y + cap, false);
    g.setGradientFill(metal);
    g.fillEllipse(capArea);
    for (float rr = cap - 1.2f; rr > 1.5f; rr -= 1.1f)
    {
        g.setColour(juce::Colours::black.withAlpha(0.025f + 0.02f * std::sin(rr * 1.7f)));
        g.drawEllipse(R(rr * 2, rr * 2).withCentre(c), 0.45f);
    }
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(0.45f), c.x - cap * 0.5f, c.y - cap * 0.7f,
                                           juce::Colours::white.withAlpha(0.0f), c.x, c.y, true));
    g.fillEllipse(capArea);
    g.setColour(ink.withAlpha(0.46f));
    g.drawEllipse(capArea, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.34f));
    g.drawEllipse(capArea.reduced(2), 0.8f);
}
} // namespace

void drawKnobs(juce::Graphics& g, const std::vector<Item>& items, const Lettering& lettering)
{
    for (const auto& it : items)
        if (it.kind == ui::PanelItem::KindKnob)
            drawKnob(g, it, lettering);
}
} // namespace kiv::panelart
