/*
 * Renders the whole panel from back to front: surface, brushing, lighting, frames and legends,
 * then fixtures, knobs and keys, with grain and vignette last so that they cover everything. Later
 * steps paint over earlier ones, so their order matters.
 */
#include "tools/panelart/Effects.h"
#include "tools/panelart/Parts.h"

namespace kiv::panelart
{
juce::Image renderPanelPicture(const Lettering& lettering)
{
    const int width = 1280 * kPixelsPerUnit;
    const int height = 900 * kPixelsPerUnit;
    const auto items = ui::makePanelLayout();
    juce::Image picture(juce::Image::ARGB, width, height, true);
    const auto units = juce::AffineTransform::scale(static_cast<float>(kPixelsPerUnit));
    {
        juce::Graphics g(picture);
        g.addTransform(units);
        drawSurface(g);
    }
    // Works in pixels, so the mask is made at 2560 x 1800, not in panel units.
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
