/*
 * Pins the geometry of the hardware panel: where its items sit, how a face of 1280 by 900 units is
 * fitted into a component, and which item a point selects. Item bounds are in panel units,
 * toComponent maps them to pixels with the current scale and offset, and toPanel maps pixels back
 * before hit is asked. A resize changes that mapping, so setSize has to come before any pixel
 * position is computed.
 */
#include "PanelTestSupport.h"
#include "ui/PanelLayout.h"

#include <gtest/gtest.h>

namespace
{
using kiv::ui::Control;
using kiv::ui::HardwarePanel;

TEST(PanelLayout, NinetyItemsInFocusOrder)
{
    kiv::test::PanelRig rig;
    const auto& items = rig.panel->items();
    // Fatal on failure, because the samples below index up to 89 and would read past a shorter
    // list.
    ASSERT_EQ(items.size(), 90u);

    struct Sample
    {
        std::size_t n;
        Control control;
        int index;
        const char* label;
        int kind;
        juce::Rectangle<float> bounds;
    };
    // Several samples mark the ends of a run, such as drum parts at 51 and 59 or step keys at 74
    // and 89, so an item inserted or dropped earlier shifts them and fails the test.
    const Sample samples[] = {
        { 0, Control::MasterVolume, 0, "MASTER VOLUME", HardwarePanel::KindKnob, { 73, 146, 67, 67 } },
        { 7, Control::Value, 0, "VALUE", HardwarePanel::KindKnob, { 459, 269, 91, 91 } },
        { 19, Control::PlayPause, 0, "PLAY / PAUSE", HardwarePanel::KindKey, { 289, 527, 118, 65 } },
        { 51, Control::DrumPart, 0, "1", HardwarePanel::KindKey, { 306, 616, 49, 78 } },
        { 59, Control::DrumPart, 8, "7B", HardwarePanel::KindKey, { 762, 616, 49, 78 } },
        { 60, Control::DrumAccent, 14, "ACCENT", HardwarePanel::KindKey, { 817, 658, 55, 43 } },
        { 65, Control::SynthPart, 4, "5", HardwarePanel::KindKey, { 1103, 616, 49, 78 } },
        { 66, Control::SynthAccent, 15, "ACCENT", HardwarePanel::KindKey, { 1158, 658, 55, 43 } },
        { 67, Control::Ribbon, 0, "RIBBON", HardwarePanel::KindRibbon, { 88, 631, 80, 211 } },
        { 68, Control::Arpeggiator, 0, "ARPEGGIATOR", HardwarePanel::KindSlider, { 177, 641, 71, 207 } },
        { 74, Control::StepKey, 0, "1", HardwarePanel::KindKey, { 306, 775, 49, 58 } },
        { 89, Control::StepKey, 15, "16", HardwarePanel::KindKey, { 1161, 775, 49, 58 } },
    };
    for (const auto& s : samples)
    {
        SCOPED_TRACE(s.n);
        const auto& it = items[s.n];
        EXPECT_EQ(it.control, s.control);
        EXPECT_EQ(it.index, s.index);
        EXPECT_EQ(it.label, s.label);
        EXPECT_EQ(it.kind, s.kind);
        EXPECT_EQ(it.bounds, s.bounds);
        // Focus order counts from 1, since JUCE takes 0 to mean that no explicit order is set.
        EXPECT_EQ(rig.panel->accessControl(static_cast<int>(s.n)).getExplicitFocusOrder(), static_cast<int>(s.n) + 1);
    }
    // This control is in the enum but has no item on the panel, which the lookup reports as -1.
    EXPECT_EQ(rig.item(Control::LoadWavs), -1);
    EXPECT_EQ(items[59].bounds.getRight(), 811.0f);
    EXPECT_EQ(items[60].bounds.getX(), 817.0f);
}

TEST(PanelLayout, ScaleAndOffsetCentreThePanel)
{
    kiv::test::PanelRig rig;
    struct Case
    {
        int w, h;
        float scale;
        juce::Point<float> offset;
    };
    // The smaller of width / 1280 and height / 900 is the scale, and the space left over is split
    // evenly. At 640 x 900 the scale is 0.5, the face is 450 high, and (900 - 450) / 2 gives the
    // offset 225.
    for (const auto& c : { Case { 1280, 900, 1.0f, { 0, 0 } }, Case { 1280, 1000, 1.0f, { 0, 50 } },
                           Case { 640, 900, 0.5f, { 0, 225 } }, Case { 1920, 900, 1.0f, { 320, 0 } } })
    {
        rig.panel->setSize(c.w, c.h);
        EXPECT_FLOAT_EQ(rig.panel->panelScale(), c.scale);
        EXPECT_EQ(rig.panel->panelOffset(), c.offset);
    }
    rig.panel->setSize(640, 900);
    // The offset comes off before the division: 165 / 0.5 is 330 and (545 - 225) / 0.5 is 640.
    EXPECT_EQ(rig.panel->toPanel({ 165.0f, 545.0f }), juce::Point<float>(330.0f, 640.0f));
    // The access controls follow the mapping, rounded to whole pixels.
    EXPECT_EQ(rig.panel->accessControl(0).getBounds(), juce::Rectangle<int>(36, 298, 34, 34));
}

TEST(PanelLayout, HitTestingFindsTheLastItemUnderThePoint)
{
    kiv::test::PanelRig rig;
    const auto& p = *rig.panel;
    EXPECT_EQ(p.hit({ 330, 640 }), rig.item(Control::DrumPart, 0));
    EXPECT_EQ(p.hit({ 780, 640 }), rig.item(Control::DrumPart, 8));
    // Drum part 8 starts at x 762, so 760 falls in the gap to its left.
    EXPECT_EQ(p.hit({ 760, 640 }), -1);
    EXPECT_EQ(p.hit({ 880, 640 }), rig.item(Control::SynthPart, 0));
    EXPECT_EQ(p.hit({ 1210, 800 }), -1); // right edge of step 16 is exclusive
    EXPECT_EQ(p.hit({ 1161, 775 }), rig.item(Control::StepKey, 15));

    // At several sizes every item is hit at its centre and missed just outside
    // its left edge unless a neighbour lies there.
    for (const auto& size : { juce::Point<int>(1280, 900), juce::Point<int>(880, 620), juce::Point<int>(1920, 1350),
                              juce::Point<int>(1000, 1000) })
    {
        rig.panel->setSize(size.x, size.y);
        for (int i = 0; i < static_cast<int>(p.items().size()); ++i)
        {
            const auto& b = p.items()[static_cast<std::size_t>(i)].bounds;
            EXPECT_EQ(p.hit(p.toPanel(rig.centreOf(i))), i) << "item " << i << " at " << size.x << "x" << size.y;
            // The step is 0.6 of a component pixel, not of a panel unit, so it grows to about 0.87
            // units at 880 x 620.
            const auto outside = p.toComponent(b).getTopLeft() + juce::Point<float>(-0.6f, 1.0f);
            const int other = p.hit(p.toPanel(outside));
            EXPECT_NE(other, i);
        }
    }
}
} // namespace
