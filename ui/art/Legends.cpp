#include "ui/art/Parts.h"
#include "ui/PanelPalette.h"

namespace kiv::panelart
{
namespace
{
using R = juce::Rectangle<float>;

// The picture keeps the printed legends where the program draws nothing over
// them. The brand lettering covers the first two, so they are left out; titles
// that keys, the valve bezel or the plate edge would cut are moved clear.
struct Placement
{
    const char* text;
    bool omit;
    R area;
    float height;
};

const Placement placements[] = {
    { "SOUND ENGINE", true, {}, 0 },
    { "KIV-1  Music Production Station", true, {}, 0 },
    { "VALVE FORCE", false, { 558, 14, 180, 20 }, 13 },
    { "ARPEGGIATOR", false, { 82, 614, 175, 16 }, 12 },
    { "DRUM PART", false, { 301, 697, 518, 14 }, 11 },
    { "SYNTH PART", false, { 870, 697, 346, 14 }, 11 },
    { "PATTERN / STEP KEYS", false, { 497, 838, 320, 14 }, 11 },
    { "SYNTH OSCILLATOR", false, { 844, 380, 185, 15 }, 12.5f },
    { "SYNTH FILTER", false, { 1041, 380, 191, 15 }, 12.5f },
    { "1     2     3     4     5     6     7     8", true, {}, 0 },
};

const Placement* placementFor(const char* text)
{
    for (const auto& p : placements)
        if (juce::String(p.text) == text)
            return &p;
    return nullptr;
}
} // namespace

void drawLegends(juce::Graphics& g, const Lettering& lettering)
{
    using namespace ui::palette;
    for (const auto& legend : ui::panelLegends())
    {
        auto area = legend.area;
        auto height = legend.height;
        if (const auto* p = placementFor(legend.text))
        {
            if (p->omit)
                continue;
            area = p->area;
            height = p->height;
        }
        lettering.draw(g, legend.text, area, height, legend.colour.withMultipliedAlpha(0.92f),
                       legend.centred ? juce::Justification::centred : juce::Justification::centredLeft);
    }

    // Page numbers under the two rows of page lamps, and the rows' names.
    const auto print = offWhite.withAlpha(0.85f);
    for (int i = 0; i < 8; ++i)
    {
        const float x = 672.0f + 35.6f * static_cast<float>(i) + 4.5f;
        lettering.draw(g, juce::String(i + 1), R(x - 8, 756, 16, 12), 10, print, juce::Justification::centred);
    }
    lettering.draw(g, "PLAY", R(938, 721, 60, 12), 8.5f, print, juce::Justification::centredLeft);
    lettering.draw(g, "PAGE", R(938, 742, 60, 12), 8.5f, print, juce::Justification::centredLeft);

    // The effect chain's slot lamps.
    for (int i = 0; i < 3; ++i)
        lettering.draw(g, "FX" + juce::String(i + 1), R(768, 461.0f + 21.0f * static_cast<float>(i), 40, 13), 8.5f,
                       print, juce::Justification::centredLeft);
    lettering.draw(g, "RIBBON", R(84, 846, 88, 12), 9, print, juce::Justification::centred);
    lettering.draw(g, "MODE", R(139, 464, 428, 12), 9, print, juce::Justification::centred);
    g.setColour(print.withMultipliedAlpha(0.6f));
    g.fillRect(R(141, 469.5f, 190, 0.8f));
    g.fillRect(R(375, 469.5f, 190, 0.8f));
}
} // namespace kiv::panelart
