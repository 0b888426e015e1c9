#pragma once

#include <juce_graphics/juce_graphics.h>

namespace kiv::panelart
{
// The picture is drawn in panel units (1280 x 900) at pixelsPerUnit() pixels
// per unit: 2 for the embedded picture, the screen's own density when the
// panel draws it for the size it is shown at. The density belongs to the
// thread drawing, so two pictures can be drawn at once.
constexpr float kEmbeddedPixelsPerUnit = 2.0f;
float pixelsPerUnit();

// Sets the density of this thread's drawing while it lives.
class ScopedDensity
{
public:
    explicit ScopedDensity(float pixelsPerUnit);
    ~ScopedDensity();
    ScopedDensity(const ScopedDensity&) = delete;
    ScopedDensity& operator=(const ScopedDensity&) = delete;

private:
    float previous;
};

// Softens an image in place: three box passes, close to a gaussian of about
// the given radius in pixels. Works on single-channel and ARGB images.
void blur(juce::Image& image, int radiusPixels);

// A blurred copy of the path's silhouette, drawn in the colour at an offset;
// sizes in panel units. The shadow of a raised part or a light glow.
void softShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, juce::Point<float> offset,
                float radius);

// The same, but only inside the path and from its edge inwards: the shade in
// a recess under its rim.
void innerShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, juce::Point<float> offset,
                 float radius);

// Fine horizontal brushing streaks on the pixels the mask covers (a
// single-channel image of the picture's size); deterministic for a seed.
void addBrushing(juce::Image& picture, const juce::Image& mask, float strength, juce::int64 seed);

// The last touches of a photograph: a little grain everywhere and a
// vignette that darkens towards the corners.
void addGrainAndVignette(juce::Image& picture, float grain, float vignette, juce::int64 seed);
} // namespace kiv::panelart
