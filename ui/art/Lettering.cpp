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
    // Fitted text works on whole units; draw at ten times the resolution so
    // that small legends keep their exact place.
    constexpr float fine = 10.0f;
    g.saveState();
    g.addTransform(juce::AffineTransform::scale(1.0f / fine));
    g.setFont(font(height * fine));
    g.setColour(colour);
    g.drawFittedText(text, (area * fine).toNearestInt(), justification, 1, 0.65f);
    g.restoreState();
}
} // namespace kiv::panelart
