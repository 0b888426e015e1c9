// The panel's printed lettering measured in the picture as a laptop shows it:
// the picture drawn with and without its letters, and each label's inked rows
// counted where the two differ.
#include "ui/PanelArt.h"
#include "ui/art/Parts.h"

#include <gtest/gtest.h>

namespace
{
// The panel's scale on a 1366 x 768 screen with a task bar: the smallest zoom
// does not fit, so the window is shrunk to the screen (692 pixels of editor).
constexpr float kLaptopScale = (692.0f - 38.0f) / 900.0f;

struct Measured
{
    juce::String text;
    int inkRows = 0; // rows with letter pixels: the cap height of an upper-case label
    float contrast = 0.0f; // the strongest difference letters make, 0..1
};

std::vector<Measured> measureLettering(float scale)
{
    kiv::panelart::Lettering with;
    kiv::panelart::Lettering without;
    EXPECT_TRUE(with.use(kiv::ui::panelLetteringTypeface()));
    EXPECT_TRUE(without.use(kiv::ui::panelLetteringTypeface()));
    std::vector<kiv::panelart::Lettering::Placed> placed;
    with.placed = &placed;
    without.silent = true;
    const auto a = kiv::panelart::renderPanelPicture(with, scale);
    const auto b = kiv::panelart::renderPanelPicture(without, scale);

    std::vector<Measured> out;
    for (const auto& label : placed)
    {
        const auto area = (label.area * scale).getSmallestIntegerContainer().expanded(1).getIntersection(a.getBounds());
        const auto difference = [&](int x, int y)
        {
            const auto p = a.getPixelAt(x, y);
            const auto q = b.getPixelAt(x, y);
            return std::max({ std::abs(p.getRed() - q.getRed()), std::abs(p.getGreen() - q.getGreen()),
                              std::abs(p.getBlue() - q.getBlue()) });
        };
        int strongest = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                strongest = std::max(strongest, difference(x, y));
        // A row belongs to the letters where some pixel is at least half as
        // strong as their core: the faint anti-aliased fringe does not count.
        int first = -1;
        int last = -1;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (strongest > 0 && 2 * difference(x, y) >= strongest)
                {
                    first = first < 0 ? y : first;
                    last = y;
                    break;
                }
        out.push_back({ label.text, first < 0 ? 0 : last - first + 1, static_cast<float>(strongest) / 255.0f });
    }
    return out;
}

TEST(PanelLettering, LabelsReadOnASmallLaptopScreen)
{
    const auto labels = measureLettering(kLaptopScale);
    // Every key, knob, legend and section title (the badge's own lettering aside).
    ASSERT_GT(labels.size(), 100u);
    for (const auto& l : labels)
    {
        EXPECT_GE(l.inkRows, 8) << l.text;
        // Letters stand out from their ground by more than half the range.
        EXPECT_GE(l.contrast, 0.5f) << l.text;
    }
}
} // namespace
