/*
 * Checks the images and the lettering typeface built into the panel. The images must decode at the
 * expected size and transparency, and the typeface must be shared between calls. The photo is also
 * searched for lit lamps: countPixels maps a panel rectangle onto the picture and applies a colour
 * test to its pixels, and the tests limit the share that may match.
 */
#include "ui/PanelArt.h"

#include <gtest/gtest.h>

namespace
{
using kiv::ui::loadEmbeddedPanelArt;

// The panel rectangles where a lamp would show lit on the picture; the
// panel greys reddish pixels there at start-up, so the picture must not have any.
const juce::Rectangle<int> lampAreas[] = {
    { 140, 481, 60, 21 },  { 846, 344, 64, 24 }, { 922, 344, 63, 24 }, { 998, 344, 65, 24 },
    { 1076, 344, 65, 24 }, { 755, 565, 65, 24 }, { 364, 240, 63, 24 }, { 146, 528, 61, 58 },
    { 310, 619, 43, 73 },  { 310, 778, 43, 52 }, { 481, 778, 43, 52 }, { 538, 778, 43, 52 },
    { 709, 778, 43, 52 },  { 880, 778, 43, 52 }, { 937, 778, 43, 52 }, { 1108, 778, 43, 52 },
};

struct Count
{
    int matching = 0;
    int total = 0;
};

// Rectangles are given in panel units of 1280 by 900 and scaled to the image. On a 2560-pixel-wide
// photo, x 140 and width 60 become 280 and 120. Clipping to the image keeps pixels outside it from
// adding to the total.
template <typename Predicate>
Count countPixels(const juce::Image& image, juce::Rectangle<int> panelArea, Predicate lit)
{
    const float sx = static_cast<float>(image.getWidth()) / 1280.0f;
    const float sy = static_cast<float>(image.getHeight()) / 900.0f;
    const auto area = panelArea.toFloat()
                          .transformedBy(juce::AffineTransform::scale(sx, sy))
                          .toNearestInt()
                          .getIntersection(image.getBounds());
    Count count;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            ++count.total;
            if (lit(c.getRed(), c.getGreen(), c.getBlue()))
                ++count.matching;
        }
    return count;
}

TEST(PanelArt, EmbeddedImagesDecode)
{
    const auto art = loadEmbeddedPanelArt();
    ASSERT_TRUE(art.photo.isValid());
    EXPECT_EQ(art.photo.getWidth(), 2560);
    EXPECT_EQ(art.photo.getHeight(), 1800);

    ASSERT_TRUE(art.badge.isValid());
    EXPECT_TRUE(art.badge.hasAlphaChannel());
    const int w = art.badge.getWidth();
    const int h = art.badge.getHeight();
    // The first point names its type so that the type of the braced list can be deduced.
    for (const auto& corner : { juce::Point<int>(0, 0), { w - 1, 0 }, { 0, h - 1 }, { w - 1, h - 1 } })
        EXPECT_EQ(art.badge.getPixelAt(corner.x, corner.y).getAlpha(), 0) << corner.toString();
    EXPECT_EQ(art.badge.getPixelAt(w / 2, h / 2).getAlpha(), 255);
}

TEST(PanelArt, LetteringFaceLoadsOnce)
{
    const auto face = kiv::ui::panelLetteringTypeface();
    ASSERT_NE(face, nullptr);
    EXPECT_TRUE(face->getName().isNotEmpty());
    // A second call must return the same typeface object, not load another.
    EXPECT_EQ(kiv::ui::panelLetteringTypeface(), face);
}

// The picture shows the panel at rest: the start-up greying of lit lamps
// finds (next to) nothing to change.
TEST(PanelArt, PhotoShowsNoLitLamps)
{
    const auto photo = loadEmbeddedPanelArt().photo.convertedToFormat(juce::Image::ARGB);
    ASSERT_TRUE(photo.isValid());
    const auto reddish = [](int r, int g, int b) { return r > 104 && r >= g + 8 && r >= b + 6 && g > 49; };
    for (const auto& area : lampAreas)
    {
        const auto count = countPixels(photo, area.expanded(2), reddish);
        // An empty area would pass the next check, since 0 <= 0.
        ASSERT_GT(count.total, 0);
        // Allows one pixel in a thousand: the first lamp, widened by 2 units per side, covers 128
        // x 50 = 6400 pixels, so up to 6 may match.
        EXPECT_LE(count.matching * 1000, count.total) << area.toString() << ": " << count.matching << " lit pixels";
    }
    const auto greenish = [](int r, int g, int b) { return g >= b + 15 && g > 64 && g >= r + 22; };
    const auto green = countPixels(photo, { 535, 322, 43, 80 }, greenish);
    EXPECT_LE(green.matching * 1000, green.total) << green.matching << " lit pixels";
}
} // namespace
