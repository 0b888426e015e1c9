#pragma once

#include <juce_graphics/juce_graphics.h>

#include <vector>

namespace kiv::panelart
{
// The condensed bold oblique face of the panel's printing, loaded from a font
// file, and the one way the artwork letters text with it.
class Lettering
{
public:
    // False when the file cannot be read or is no usable font.
    bool load(const juce::File& fontFile);
    // Uses a face already loaded; false for none.
    bool use(juce::Typeface::Ptr typeface);

    juce::Font font(float height) const;

    // One fitted line (squeezed down to 65 % width before it would be cut),
    // in the rectangle as given.
    void draw(juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, float height,
              juce::Colour colour, juce::Justification justification) const;

    // For measuring the lettering: every draw adds its text and area here,
    // and a silent lettering draws nothing (the picture without its letters).
    struct Placed
    {
        juce::String text;
        juce::Rectangle<float> area;
        float height;
    };
    std::vector<Placed>* placed = nullptr;
    bool silent = false;

private:
    juce::Typeface::Ptr face;
};
} // namespace kiv::panelart
