/*
 * Supplies shadows, recess shades, brushing, grain and vignette for a picture laid out in panel
 * units. The shadow functions turn units into pixels with the thread's density, then build a mask
 * with silhouette(), soften it with blur() and paint it with drawMask(). boxLine() is the moving
 * average behind both blur() and the brushing streaks. The last two functions change the picture's
 * pixels directly instead of going through a Graphics.
 */
#include "ui/art/Effects.h"

#include <cmath>
#include <vector>

namespace kiv::panelart
{
namespace
{
// Each thread starts at the embedded density, and ScopedDensity changes it for its own thread
// alone.
thread_local float density = kEmbeddedPixelsPerUnit;

// One box pass along a line of n values spaced `stride` bytes apart.
void boxLine(juce::uint8* data, int n, int stride, int radius, std::vector<int>& scratch)
{
    // Copied first, because the results overwrite values that later windows still need.
    scratch.resize(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i)
        scratch[static_cast<size_t>(i)] = data[i * stride];
    const int window = 2 * radius + 1;
    // A running sum keeps the cost the same for any radius. Positions past either end repeat the
    // end value: 0, 0, 90, 90 with radius 1 becomes 0, 30, 60, 90. n has to be at least 1.
    int sum = 0;
    for (int i = -radius; i <= radius; ++i)
        sum += scratch[static_cast<size_t>(juce::jlimit(0, n - 1, i))];
    for (int i = 0; i < n; ++i)
    {
        data[i * stride] = static_cast<juce::uint8>(sum / window);
        sum += scratch[static_cast<size_t>(juce::jmin(n - 1, i + radius + 1))];
        sum -= scratch[static_cast<size_t>(juce::jmax(0, i - radius))];
    }
}

juce::Rectangle<int> pixelArea(juce::Rectangle<float> units)
{
    // Rounds outwards so that no edge is cut: at density 2, 10.3 to 15.3 units becomes pixels 20
    // to 31.
    const float k = pixelsPerUnit();
    return (units * k).getSmallestIntegerContainer();
}

// The path's silhouette in a single-channel image covering `area` (pixels).
juce::Image silhouette(const juce::Path& shape, juce::Rectangle<int> area)
{
    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), true);
    juce::Graphics mg(mask);
    // Scale first, then shift: the area's corner is in pixels, so the other order would put the
    // shape in the wrong place in the mask.
    mg.addTransform(juce::AffineTransform::scale(pixelsPerUnit())
                        .translated(static_cast<float>(-area.getX()), static_cast<float>(-area.getY())));
    mg.setColour(juce::Colours::white);
    mg.fillPath(shape);
    return mask;
}

void drawMask(juce::Graphics& g, const juce::Image& mask, juce::Rectangle<int> area, juce::Colour colour,
              juce::Point<float> offset)
{
    const float k = pixelsPerUnit();
    g.saveState();
    // Cancels a scale of pixelsPerUnit() already on g, so mask pixels land one to one on the
    // picture's. The offset is rounded to whole pixels to keep that: 1.5 units at density 2 moves
    // 3 pixels.
    g.addTransform(juce::AffineTransform::scale(1.0f / k));
    g.setColour(colour);
    g.drawImageAt(mask, area.getX() + juce::roundToInt(offset.x * k), area.getY() + juce::roundToInt(offset.y * k),
                  true);
    g.restoreState();
}
} // namespace

float pixelsPerUnit() { return density; }

// The old value is saved in the initialiser, before the body replaces it, so nested scopes unwind
// to the density around them.
ScopedDensity::ScopedDensity(float pixels) : previous(density) { density = pixels; }

ScopedDensity::~ScopedDensity() { density = previous; }

void blur(juce::Image& image, int radiusPixels)
{
    if (radiusPixels < 1 || ! image.isValid())
        return;
    // Three box passes of half the radius each come close to a gaussian.
    const int r = juce::jmax(1, radiusPixels / 2);
    juce::Image::BitmapData bits(image, juce::Image::BitmapData::readWrite);
    std::vector<int> scratch;
    for (int pass = 0; pass < 3; ++pass)
        for (int channel = 0; channel < bits.pixelStride; ++channel)
        {
            // Rows, then columns, one byte channel at a time; for columns the stride is a whole
            // line. A radius of 10 gives r = 5, a window of 11 and, over three passes, a reach of
            // 15 pixels.
            for (int y = 0; y < bits.height; ++y)
                boxLine(bits.getLinePointer(y) + channel, bits.width, bits.pixelStride, r, scratch);
            for (int x = 0; x < bits.width; ++x)
                boxLine(bits.getPixelPointer(x, 0) + channel, bits.height, bits.lineStride, r, scratch);
        }
}

void softShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, juce::Point<float> offset,
                float radius)
{
    // The margin is wider than the blur's reach, so the shadow fades out inside the mask and
    // boxLine() has empty pixels to repeat at the edge. The offset is applied later, by
    // drawMask().
    const auto area = pixelArea(shape.getBounds().expanded(radius * 2.0f + 2.0f));
    auto mask = silhouette(shape, area);
    blur(mask, juce::roundToInt(radius * pixelsPerUnit()));
    drawMask(g, mask, area, colour, offset);
}

void innerShadow(juce::Graphics& g, const juce::Path& shape, juce::Colour colour, juce::Point<float> offset,
                 float radius)
{
    const auto area = pixelArea(shape.getBounds().expanded(radius * 2.0f + 2.0f));
    const auto inside = silhouette(shape, area);
    // The outside of the shape, shifted and blurred, kept where it falls inside.
    juce::Image mask(juce::Image::SingleChannel, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData src(inside, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst(mask, juce::Image::BitmapData::writeOnly);
        const int dx = juce::roundToInt(offset.x * pixelsPerUnit());
        const int dy = juce::roundToInt(offset.y * pixelsPerUnit());
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x)
            {
                // With dy = 3 a pixel reads three rows higher, so the outside moves down over the
                // top edge and shades it. Positions beyond the mask count as outside and give 255.
                const int sx = x - dx;
                const int sy = y - dy;
                const bool in = sx >= 0 && sy >= 0 && sx < src.width && sy < src.height;
                *dst.getPixelPointer(x, y) = static_cast<juce::uint8>(255 - (in ? *src.getPixelPointer(sx, sy) : 0));
            }
    }
    blur(mask, juce::roundToInt(radius * pixelsPerUnit()));
    {
        // Multiplying after the blur cuts off what spread beyond the shape. The shift is already
        // in the mask, so drawMask() gets no offset.
        juce::Image::BitmapData in(inside, juce::Image::BitmapData::readOnly);
        juce::Image::BitmapData dst(mask, juce::Image::BitmapData::readWrite);
        for (int y = 0; y < dst.height; ++y)
            for (int x = 0; x < dst.width; ++x)
            {
                auto* p = dst.getPixelPointer(x, y);
                *p = static_cast<juce::uint8>((*p * *in.getPixelPointer(x, y)) / 255);
            }
    }
    drawMask(g, mask, area, colour, {});
}

void addBrushing(juce::Image& picture, const juce::Image& mask, float strength, juce::int64 seed)
{
    const int w = picture.getWidth();
    const int h = picture.getHeight();
    // Streaks: white noise smeared along x, plus a slow per-row variation.
    juce::Image streaks(juce::Image::SingleChannel, w, h, false);
    // One generator feeds the noise and then the row values, so another order or picture size
    // gives other streaks for the same seed.
    juce::Random random(seed);
    {
        juce::Image::BitmapData bits(streaks, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                *bits.getPixelPointer(x, y) = static_cast<juce::uint8>(random.nextInt(256));
        std::vector<int> scratch;
        for (int pass = 0; pass < 2; ++pass)
            for (int y = 0; y < h; ++y)
                boxLine(bits.getLinePointer(y), w, 1, 40, scratch);
    }
    std::vector<float> rows(static_cast<size_t>(h));
    for (auto& r : rows)
        r = random.nextFloat() - 0.5f;
    juce::Image::BitmapData src(streaks, juce::Image::BitmapData::readOnly);
    juce::Image::BitmapData m(mask, juce::Image::BitmapData::readOnly);
    // The pixel casts below need a picture in ARGB format.
    juce::Image::BitmapData dst(picture, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
        {
            const float cover = static_cast<float>(*m.getPixelPointer(x, y)) / 255.0f;
            if (cover <= 0.0f)
                continue;
            // The smeared noise has a small spread around 128; stretch it.
            const float s = (static_cast<float>(*src.getPixelPointer(x, y)) - 128.0f) / 12.0f;
            // With full cover, strength 0.4, a smeared value of 140 and a row value of 0, delta is
            // 0.3, and a colour of 100 gains 0.3 * 30 = 9. Bright colours move more than dark
            // ones.
            const float delta = cover * strength * (0.75f * s + 0.6f * rows[static_cast<size_t>(y)]);
            auto* p = reinterpret_cast<juce::PixelARGB*>(dst.getPixelPointer(x, y));
            const auto shift = [delta](juce::uint8 c) {
                return static_cast<juce::uint8>(
                    juce::jlimit(0, 255, juce::roundToInt(c + delta * (18.0f + c * 0.12f))));
            };
            p->setARGB(p->getAlpha(), shift(p->getRed()), shift(p->getGreen()), shift(p->getBlue()));
        }
}

void addGrainAndVignette(juce::Image& picture, float grain, float vignette, juce::int64 seed)
{
    juce::Random random(seed);
    juce::Image::BitmapData dst(picture, juce::Image::BitmapData::readWrite);
    const float cx = static_cast<float>(dst.width) * 0.5f;
    const float cy = static_cast<float>(dst.height) * 0.46f;
    for (int y = 0; y < dst.height; ++y)
        for (int x = 0; x < dst.width; ++x)
        {
            // The factor makes the distance 1 at the top corners. The centre lies at 46% of the
            // height, so the bottom corners reach about 1.09 and darken more.
            const float d = std::hypot((static_cast<float>(x) - cx) / cx, (static_cast<float>(y) - cy) / cy) * 0.7071f;
            const float fall = 1.0f - vignette * std::pow(juce::jlimit(0.0f, 1.2f, d), 2.4f);
            // The sum of two random numbers makes weak grain likelier than strong, between -grain
            // and +grain colour levels. One n for the three colours keeps it grey.
            const float n = (random.nextFloat() + random.nextFloat() - 1.0f) * grain;
            auto* p = reinterpret_cast<juce::PixelARGB*>(dst.getPixelPointer(x, y));
            const auto shade = [fall, n](juce::uint8 c)
            { return static_cast<juce::uint8>(juce::jlimit(0, 255, juce::roundToInt(c * fall + n))); };
            p->setARGB(p->getAlpha(), shade(p->getRed()), shade(p->getGreen()), shade(p->getBlue()));
        }
}
} // namespace kiv::panelart
