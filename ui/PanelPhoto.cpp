/*
 * Prepares the two pictures that the panel paint draws. The panel photo is copied and the lamps it
 * shows lit are turned grey, pixel by pixel inside fixed areas, and the badge is scaled into a
 * transparent image of fixed size. Both work per pixel over whole areas, so they belong in a setup
 * step and not in a paint.
 */
#include "ui/PanelPhoto.h"

#include "ui/PanelLayout.h"

#include <array>
#include <cmath>

namespace kiv::ui
{
namespace
{
// Where the picture shows a lit lamp (panel units).
constexpr std::array<std::array<float, 4>, 16> kLitLamps { {
    { 140, 481, 60, 21 },
    { 846, 344, 64, 24 },
    { 922, 344, 63, 24 },
    { 998, 344, 65, 24 },
    { 1076, 344, 65, 24 },
    { 755, 565, 65, 24 },
    { 364, 240, 63, 24 },
    { 146, 528, 61, 58 },
    { 310, 619, 43, 73 },
    { 310, 778, 43, 52 },
    { 481, 778, 43, 52 },
    { 538, 778, 43, 52 },
    { 709, 778, 43, 52 },
    { 880, 778, 43, 52 },
    { 937, 778, 43, 52 },
    { 1108, 778, 43, 52 },
} };

// Panel rectangle to whole image pixels, clipped to the image.
juce::Rectangle<int> toPixels(float x, float y, float w, float h, const juce::Image& image)
{
    const float sx = static_cast<float>(image.getWidth()) / kPanelWidth;
    const float sy = static_cast<float>(image.getHeight()) / kPanelHeight;
    // Rounds outwards so that partly covered edge pixels are included. In an image 1920 wide the
    // scale is 1.5, and a span from 362 to 429 becomes pixels 543 to 644. The final clip keeps
    // later pixel access inside the image.
    const auto left = static_cast<int>(std::floor(x * sx));
    const auto top = static_cast<int>(std::floor(y * sy));
    const auto right = static_cast<int>(std::ceil((x + w) * sx));
    const auto bottom = static_cast<int>(std::ceil((y + h) * sy));
    return juce::Rectangle<int>::leftTopRightBottom(left, top, right, bottom).getIntersection(image.getBounds());
}

// Calls change for each pixel with the old colour and writes the new one when it returns true. New
// values must lie within 0 to 255, because the cast to uint8 would wrap them; alpha is kept.
template <typename Recolour>
void recolour(juce::Image& image, juce::Rectangle<int> area, Recolour&& change)
{
    if (area.isEmpty())
        return;
    juce::Image::BitmapData data(image, area.getX(), area.getY(), area.getWidth(), area.getHeight(),
                                 juce::Image::BitmapData::readWrite);
    for (int y = 0; y < area.getHeight(); ++y)
        for (int x = 0; x < area.getWidth(); ++x)
        {
            const auto c = data.getPixelColour(x, y);
            const int r = c.getRed();
            const int g = c.getGreen();
            const int b = c.getBlue();
            int nr = r;
            int ng = g;
            int nb = b;
            if (change(r, g, b, nr, ng, nb))
                data.setPixelColour(x, y,
                                    juce::Colour(static_cast<juce::uint8>(nr), static_cast<juce::uint8>(ng),
                                                 static_cast<juce::uint8>(nb), c.getAlpha()));
        }
}
} // namespace

juce::Image preparePanelPhoto(const juce::Image& source)
{
    if (! source.isValid())
        return {};
    juce::Image image = source.convertedToFormat(juce::Image::ARGB);
    // An image that is already ARGB comes back from the conversion sharing its pixels, so without
    // this the caller's picture would be altered.
    image.duplicateIfShared();

    for (const auto& r : kLitLamps)
        recolour(image, toPixels(r[0] - 2.0f, r[1] - 2.0f, r[2] + 4.0f, r[3] + 4.0f, image),
                 [](int red, int green, int blue, int& nr, int& ng, int& nb)
                 {
                     // Picks clearly reddish pixels and leaves grey key surfaces and dark edges
                     // alone.
                     if (! (red > 104 && red >= green + 8 && red >= blue + 6 && green > 49))
                         return false;
                     // Red counts twice, which keeps the greyed lamp brighter than a plain mean
                     // would: (200, 90, 80) gives 570 / 4 = 142 and becomes (142, 142, 139).
                     const int k = (green + blue + 2 * red) / 4;
                     nr = k;
                     ng = k;
                     nb = juce::jmax(0, k - 3);
                     return true;
                 });

    // The green tube glow next to the VALUE dial.
    recolour(image, toPixels(535, 322, 42, 79, image),
             [](int red, int green, int blue, int& nr, int& ng, int& nb)
             {
                 // Green has to lead blue by 15 and red by 22: (60, 120, 80) passes and becomes an
                 // even grey of 86.
                 if (! (green >= blue + 15 && green > 64 && green >= red + 22))
                     return false;
                 nr = ng = nb = (red + green + blue) / 3;
                 return true;
             });
    return image;
}

juce::Image prepareBadge(const juce::Image& source)
{
    if (! source.isValid())
        return {};
    // Starts fully transparent. A source of other proportions leaves clear margins, and the
    // branding uses this alpha as its stencil and clip.
    juce::Image image(juce::Image::ARGB, 160, 155, true);
    juce::Graphics g(image);
    g.setImageResamplingQuality(juce::Graphics::highResamplingQuality);
    g.drawImageWithin(source, 0, 0, 160, 155, juce::RectanglePlacement::centred);
    return image;
}
} // namespace kiv::ui
