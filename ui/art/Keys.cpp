#include "ui/art/Effects.h"
#include "ui/art/Parts.h"
#include "ui/PanelPalette.h"

namespace kiv::panelart
{
namespace
{
using juce::Colour;
using R = juce::Rectangle<float>;
using ui::Control;

enum class Cap
{
    Pad, // part and step keys: large pale pads
    Transport, // the graphite keys on the transport band
    Function, // everything else: blue-grey caps
};

Cap capKind(const Item& it)
{
    switch (it.control)
    {
        case Control::DrumPart:
        case Control::DrumAccent:
        case Control::SynthPart:
        case Control::SynthAccent:
        case Control::StepKey: return Cap::Pad;
        case Control::Reset:
        case Control::Rec:
        case Control::Stop:
        case Control::PlayPause:
        case Control::Tap:
        case Control::Mute:
        case Control::Solo: return Cap::Transport;
        default: return Cap::Function;
    }
}

Colour capColour(Cap kind)
{
    switch (kind)
    {
        case Cap::Pad: return Colour(0xffcbd0d3);
        case Cap::Transport: return Colour(0xff30373d);
        case Cap::Function: return Colour(0xff96a1a8);
    }
    return Colour(0xff96a1a8);
}

// As large as the cap allows: the panel must read on a laptop screen, where
// it is shown at about three quarters of its size.
float labelHeight(const Item& it, R face)
{
    if (it.control == Control::StepKey || it.control == Control::DrumPart || it.control == Control::SynthPart)
        return juce::jmin(22.0f, face.getHeight() * 0.42f);
    if (it.control == Control::PageLeft || it.control == Control::PageRight)
        return 26.0f; // the arrows are shorter than capitals
    if (face.getHeight() > 50.0f)
        return 18.0f;
    return juce::jmin(18.0f, face.getHeight() * 0.95f);
}

juce::Path capPath(const Item& it, R r, float radius)
{
    juce::Path p;
    if (it.control == Control::Shift)
        p.addEllipse(r);
    else
        p.addRoundedRectangle(r, radius);
    return p;
}

void drawKey(juce::Graphics& g, const Item& it, const Lettering& lettering)
{
    using namespace ui::palette;
    const auto kind = capKind(it);
    const auto base = capColour(kind);
    const R vr = ui::visualKeyRect(it);
    const float radius = kind == Cap::Pad ? 4.0f : 5.0f;

    // The opening in the plate the key rises from, and the key's shadow.
    g.setColour(juce::Colours::black.withAlpha(0.55f));
    g.fillPath(capPath(it, vr.expanded(1.6f), radius + 1.5f));
    softShadow(g, capPath(it, vr, radius), juce::Colours::black.withAlpha(0.7f), { 0.8f, 2.6f }, 3.2f);

    // Body: the sides of the cap, darker towards the bottom.
    const auto body = capPath(it, vr, radius);
    g.setGradientFill(
        juce::ColourGradient(base.brighter(0.15f), 0, vr.getY(), base.darker(0.45f), 0, vr.getBottom(), false));
    g.fillPath(body);

    // Top face, a little smaller and set towards the top edge.
    const R face = vr.reduced(2.2f, 2.0f).withTrimmedBottom(1.2f).translated(0, -0.6f);
    const auto top = capPath(it, face, radius - 1.0f);
    juce::ColourGradient faceFill(base.brighter(0.1f), 0, face.getY(), base.darker(0.06f), 0, face.getBottom(), false);
    faceFill.addColour(0.5, base);
    g.setGradientFill(faceFill);
    g.fillPath(top);
    // A soft sheen from the upper left and a crisp highlight on the top rim.
    g.setGradientFill(juce::ColourGradient(juce::Colours::white.withAlpha(kind == Cap::Transport ? 0.12f : 0.22f),
                                           face.getX(), face.getY(), juce::Colours::white.withAlpha(0.0f),
                                           face.getCentreX(), face.getBottom(), false));
    g.fillPath(top);
    g.setColour(juce::Colours::white.withAlpha(kind == Cap::Transport ? 0.22f : 0.45f));
    g.saveState();
    g.reduceClipRegion(R(vr.getX(), vr.getY(), vr.getWidth(), vr.getHeight() * 0.45f).toNearestInt());
    g.strokePath(capPath(it, vr.reduced(0.5f), radius), juce::PathStrokeType(0.8f));
    g.restoreState();
    g.setColour(juce::Colours::black.withAlpha(0.3f));
    g.strokePath(body, juce::PathStrokeType(0.6f));

    // The unlit lamp lens where the program lights the key.
    const R lens = it.control == Control::Shift ? R(vr.getCentreX() - 3, vr.getY() + 3, 6, 6)
                                                : R(vr.getRight() - 9, vr.getY() + 3, 6, 6);
    g.setColour(juce::Colours::black.withAlpha(0.35f));
    g.fillEllipse(lens.expanded(0.7f));
    g.setGradientFill(juce::ColourGradient(Colour(0xff4d565b), lens.getX(), lens.getY(), Colour(0xff7d878c),
                                           lens.getX(), lens.getBottom(), false));
    g.fillEllipse(lens);
    g.setColour(juce::Colours::white.withAlpha(0.5f));
    g.fillEllipse(R(lens.getX() + 1.4f, lens.getY() + 1.0f, 2.0f, 1.4f));

    // The key's legend, printed on the cap below the lens.
    const auto ink2 = kind == Cap::Transport ? juce::Colours::white : ink;
    const float h = labelHeight(it, face);
    // Narrow caps give their label all their width.
    R labelArea = face.reduced(face.getWidth() < 45.0f ? 0.5f : 3.0f, 0);
    if (kind == Cap::Pad && face.getHeight() > 40.0f)
        labelArea = labelArea.withTrimmedTop(face.getHeight() * 0.35f);
    else if (it.control != Control::Shift && face.getHeight() > 40.0f)
        // Clear of the lens in the corner on the tall caps.
        labelArea = labelArea.withTrimmedTop(juce::jmin(5.0f, face.getHeight() * 0.14f));
    else if (kind == Cap::Pad)
        // Under the lens on the short pads (the two ACCENT keys).
        labelArea = face.reduced(1.0f, 0).withTrimmedTop(6.0f);
    else if (it.control != Control::Shift)
        // Left of the lens in the upper right corner.
        labelArea = face.reduced(1.5f, 0).withTrimmedRight(6.5f);
    lettering.draw(g, it.label, labelArea, h, ink2, juce::Justification::centred);
}
} // namespace

void drawKeys(juce::Graphics& g, const std::vector<Item>& items, const Lettering& lettering)
{
    for (const auto& it : items)
        if (it.kind == ui::PanelItem::KindKey)
            drawKey(g, it, lettering);
}
} // namespace kiv::panelart
