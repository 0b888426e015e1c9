#include "integration/EditorTopBar.h"

#include <algorithm>

namespace kiv::integration
{
namespace
{
struct SlotWidth
{
    int preferred;
    int minimum;
};

// Minimums hold the longest text each control shows ("Clock: External",
// "Export tail: Auto", "SYNTH PCM 76/76") at JUCE's default button font.
constexpr std::array<SlotWidth, kTopBarSlots> kWidths { {
    { 115, 92 }, // HARDWARE
    { 115, 86 }, // STUDIO
    { 170, 132 }, // Clock
    { 160, 140 }, // Export tail
    { 125, 94 }, // LOAD WAVS
    { 160, 146 }, // SYNTH PCM nn/76
    { 125, 104 }, // IMPORT KIT
    { 100, 84 }, // OPTIONS
} };
constexpr int kMargin = 8;
constexpr int kGap = 6;
constexpr int kTop = 4;
constexpr int kHeight = 30;
} // namespace

std::array<juce::Rectangle<int>, kTopBarSlots> layoutTopBar(int width)
{
    const auto sums = [](bool withTail)
    {
        int preferred = 0;
        int minimum = 0;
        int count = 0;
        for (std::size_t i = 0; i < kWidths.size(); ++i)
            if (withTail || i != SlotTail)
            {
                preferred += kWidths[i].preferred;
                minimum += kWidths[i].minimum;
                ++count;
            }
        return std::array<int, 3> { preferred, minimum, count };
    };
    const auto room = [width](int count) { return width - 2 * kMargin - kGap * (count - 1); };
    const bool withTail = room(sums(true)[2]) >= sums(true)[1];
    const auto [preferred, minimum, count] = sums(withTail);
    // 0 at the minimum widths, 1 at the preferred ones.
    const double t = std::clamp(static_cast<double>(room(count) - minimum) / (preferred - minimum), 0.0, 1.0);

    std::array<juce::Rectangle<int>, kTopBarSlots> out {};
    int x = kMargin;
    for (std::size_t i = 0; i < kWidths.size(); ++i)
    {
        if (i == SlotTail && ! withTail)
            continue;
        const auto& w = kWidths[i];
        const int slot = w.minimum + static_cast<int>((w.preferred - w.minimum) * t);
        out[i] = { x, kTop, slot, kHeight };
        x += slot + kGap;
    }
    return out;
}
} // namespace kiv::integration
