#include "ui/art/Lettering.h"

namespace kiv::panelart
{
bool Lettering::load(const juce::File& fontFile)
{
    juce::MemoryBlock data;
    if (! fontFile.loadFileAsData(data) || data.isEmpty())
        return false;
    face = juce::Typeface::createSystemTypefaceFor(data.getData(), data.getSize());
    return face != nullptr && face->getName().isNotEmpty();
}

bool Lettering::use(juce::Typeface::Ptr typeface)
{
    face = std::move(typeface);
    return face != nullptr;
}

juce::Font Lettering::font(float height) const { return juce::Font(face).withHeight(height); }

void Lettering::draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
                     juce::Colour colour, juce::Justification justification) const
{
    if (placed != nullptr)
        placed->push_back({ text, area, height });
    if (silent)
        return;
    // Text too long even when squeezed is set smaller rather than cut short.
    constexpr float squeeze = 0.65f;
    if (const float natural = font(height).getStringWidthFloat(text);
        natural * squeeze > area.getWidth() && natural > 0)
        height *= 0.97f * area.getWidth() / (natural * squeeze);
    // Fitted text works on whole units; draw at ten times the resolution so
    // that small legends keep their exact place.
    constexpr float fine = 10.0f;
    g.saveState();
    g.addTransform(juce::AffineTransform::scale(1.0f / fine));
    g.setFont(font(height * fine));
    g.setColour(colour);
    g.drawFittedText(text, (area * fine).toNearestInt(), justification, 1, squeeze);
    g.restoreState();
}
} // namespace kiv::panelart
