/*
 * Draws fitted text in two styles, shadowed one-line lettering in the panel face and plain labels
 * in the default bold. Both round the area to whole units before fitting, and both leave the
 * graphics context with their own font and colour set.
 */
#include "ui/PanelLettering.h"

#include "ui/PanelArt.h"

namespace kiv::ui
{
namespace
{
juce::Font letteringFont(float height)
{
    // Loaded on the first call and then reused, a failed load included, so a missing face is not
    // looked up again for each text.
    static const juce::Typeface::Ptr face = panelLetteringTypeface();
    if (face != nullptr)
        return juce::Font(face).withHeight(height);
    return juce::Font(height, juce::Font::bold);
}
} // namespace

void drawPanelLettering(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                        juce::Colour colour, juce::Colour shadow, juce::Justification justification)
{
    const auto box = area.toNearestInt();
    g.setFont(letteringFont(height));
    g.setColour(shadow);
    // The shadow's half-unit offset needs a float translation.
    {
        // Undoes the translation before the main text is drawn, which would otherwise land on its
        // own shadow.
        juce::Graphics::ScopedSaveState state(g);
        g.addTransform(juce::AffineTransform::translation(1.0f, 1.5f));
        g.drawFittedText(text, box, justification, 1, 0.65f);
    }
    g.setColour(colour);
    g.drawFittedText(text, box, justification, 1, 0.65f);
}

void drawText(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
              juce::Colour colour, juce::Justification justification)
{
    g.setFont(juce::Font(height, juce::Font::bold));
    g.setColour(colour);
    // Long labels wrap and may be squeezed to half width before they are cut short.
    g.drawFittedText(text, area.toNearestInt(), justification, 3, 0.5f);
}
} // namespace kiv::ui
