/*
 * Builds the panel image from the bottom up: base surface, brushing placed by a mask, then light,
 * frames, legends, fixtures, knobs and keys, with grain and vignette last. Later steps paint over
 * earlier ones, so their order decides what stays visible.
 */
#include "ui/art/Effects.h"
#include "ui/art/Parts.h"

#include <algorithm>

namespace kiv::panelart
{
juce::Image renderPanelPicture(const Lettering& lettering, float pixels)
{
    const ScopedDensity density(pixels);
    // A density of 1.33 gives 1702.4 by 1197, rounded to 1702 by 1197; the lower bound of 1 keeps
    // a zero density from asking for an empty image.
    const int width = std::max(1, juce::roundToInt(1280.0f * pixels));
    const int height = std::max(1, juce::roundToInt(900.0f * pixels));
    const auto items = ui::makePanelLayout();
    juce::Image picture(juce::Image::ARGB, width, height, true);
    // Exactly width x height pixels, even where the density does not divide them.
    const auto units =
        juce::AffineTransform::scale(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 900.0f);
    {
        juce::Graphics g(picture);
        g.addTransform(units);
        drawSurface(g);
    }
    addBrushing(picture, surfaceMask(width, height), 0.18f, 0x6b1d);
    {
        juce::Graphics g(picture);
        g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
        g.addTransform(units);
        drawLighting(g);
        drawFrames(g);
        drawLegends(g, lettering);
        drawFixtures(g, items);
        drawKnobs(g, items, lettering);
        drawKeys(g, items, lettering);
    }
    addGrainAndVignette(picture, 2.2f, 0.28f, 0x51a7);
    return picture;
}
} // namespace kiv::panelart
