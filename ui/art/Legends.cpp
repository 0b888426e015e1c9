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
    { "VALVE FORCE", false, { 558, 8, 180, 24 }, 18 },
    { "ARPEGGIATOR", false, { 82, 611, 175, 20 }, 17 },
    { "DRUM PART", false, { 301, 695, 518, 18 }, 17 },
    { "SYNTH PART", false, { 870, 695, 346, 18 }, 17 },
    { "PATTERN / STEP KEYS", false, { 497, 835, 320, 19 }, 17 },
    { "EFFECT", false, { 653, 233, 161, 20 }, 18 },
    { "PART COMMON", false, { 845, 80, 182, 20 }, 18 },
    { "MODULATION", false, { 1041, 80, 196, 20 }, 18 },
    // Printed on the frame's top edge, clear of the knob labels below.
    { "SYNTH OSCILLATOR", false, { 844, 370, 185, 18 }, 16.5f },
    { "SYNTH FILTER", false, { 1041, 370, 191, 18 }, 16.5f },
    { "1     2     3     4     5     6     7     8", true, {}, 0 },
    { "1 2 3 4 5 6A 6B 7A 7B  1 2 3 4 5", false, { 92, 361, 216, 21 }, 17.5f },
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
        lettering.draw(g, legend.text, area, height, legend.colour,
                       legend.centred ? juce::Justification::centred : juce::Justification::centredLeft);
    }

    // Page numbers under the two rows of page lamps, and the rows' names.
    const auto print = juce::Colours::white;
    for (int i = 0; i < 8; ++i)
    {
        const float x = 672.0f + 35.6f * static_cast<float>(i) + 4.5f;
        lettering.draw(g, juce::String(i + 1), R(x - 10, 753, 20, 20), 17.5f, print, juce::Justification::centred);
    }
    lettering.draw(g, "PLAY", R(936, 718, 70, 18), 16, print, juce::Justification::centredLeft);
    lettering.draw(g, "PAGE", R(936, 739, 70, 18), 16, print, juce::Justification::centredLeft);

    // The effect chain's slot lamps.
    for (int i = 0; i < 3; ++i)
        lettering.draw(g, "FX" + juce::String(i + 1), R(767, 458.0f + 21.0f * static_cast<float>(i), 54, 20), 17.5f,
                       print, juce::Justification::centredLeft);
    lettering.draw(g, "RIBBON", R(80, 846, 96, 19), 16, print, juce::Justification::centred);
    lettering.draw(g, "MODE", R(139, 460, 428, 18), 16, print, juce::Justification::centred);
    g.setColour(print.withMultipliedAlpha(0.6f));
    g.fillRect(R(141, 469.5f, 190, 0.8f));
    g.fillRect(R(375, 469.5f, 190, 0.8f));
}
} // namespace kiv::panelart
