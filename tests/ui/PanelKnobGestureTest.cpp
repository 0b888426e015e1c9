#include "PanelTestSupport.h"

#include <gtest/gtest.h>

namespace
{
using kiv::test::RecordingModel;
using kiv::ui::Control;

// Cutoff moves in 127 whole steps with a default of 64; master volume is held
// finer than its 100 steps, with a default of 0.8; pan has no default.
struct KnobGestures : ::testing::Test
{
    kiv::test::PanelRig rig;
    RecordingModel& model = *rig.model;
    kiv::ui::HardwarePanel& panel = *rig.panel;
    juce::uint32 now = 1000;

    KnobGestures()
    {
        model.scales[{ Control::Cutoff, 0 }] = { 127, false, 64.0f / 127.0f, "64" };
        model.scales[{ Control::MasterVolume, 0 }] = { 100, true, 0.8f, "-1.9 dB" };
        model.scales[{ Control::Pan, 0 }] = { 126, false, -1.0f, {} };
        panel.setTickClock([this] { return now; });
    }
    juce::Point<float> at(Control c) { return rig.centreOf(rig.item(c)); }
    float value(Control c) { return model.value(c, 0); }
};

TEST_F(KnobGestures, WheelStepsOneValueAndShiftIsFinerOnlyWhereTheKnobIsContinuous)
{
    struct Case
    {
        Control control;
        float start;
        float delta;
        bool smooth;
        bool fine;
        float expected;
    };
    const Case cases[] = {
        { Control::Cutoff, 50.0f / 127, 0.2f, false, false, 51.0f / 127 },
        { Control::Cutoff, 50.0f / 127, -0.2f, false, false, 49.0f / 127 },
        { Control::Cutoff, 50.0f / 127, 0.2f, false, true, 51.0f / 127 }, // no finer step than one value
        { Control::Cutoff, 50.3f / 127, 0.2f, false, false, 51.0f / 127 }, // lands on a step
        { Control::Cutoff, 50.0f / 127, 0.25f, true, false, 52.0f / 127 }, // smooth travel: 0.1 a step
        { Control::Cutoff, 1.0f, 0.2f, false, false, 1.0f },
        { Control::MasterVolume, 0.5f, -0.2f, false, false, 0.49f },
        { Control::MasterVolume, 0.5f, 0.2f, false, true, 0.5025f },
    };
    for (const auto& c : cases)
    {
        model.values[{ c.control, 0 }] = c.start;
        panel.wheel(at(c.control), c.delta, c.smooth, c.fine);
        EXPECT_NEAR(value(c.control), c.expected, 1e-6f) << static_cast<int>(c.control) << " from " << c.start;
    }
    // Over a key or an empty spot the wheel sets nothing.
    model.calls.clear();
    panel.wheel(at(Control::Stop), 0.2f, false, false);
    panel.wheel({ 2.0f, 2.0f }, 0.2f, false, false);
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(KnobGestures, DoubleClickReturnsToTheDefaultWhereThereIsOne)
{
    for (const auto c : { Control::Cutoff, Control::MasterVolume, Control::Pan })
        model.values[{ c, 0 }] = 0.1f;
    panel.pointerDoubleClick(at(Control::Cutoff));
    panel.pointerDoubleClick(at(Control::MasterVolume));
    panel.pointerDoubleClick(at(Control::Pan));
    EXPECT_NEAR(value(Control::Cutoff), 64.0f / 127, 1e-6f);
    EXPECT_NEAR(value(Control::MasterVolume), 0.8f, 1e-6f);
    EXPECT_EQ(value(Control::Pan), 0.1f);

    // The click that starts a double-click also starts a drag; a twitch of
    // the mouse after it goes on from the default, not from the old value.
    model.values[{ Control::Cutoff, 0 }] = 0.1f;
    panel.pointerDown(at(Control::Cutoff));
    panel.pointerDoubleClick(at(Control::Cutoff));
    panel.pointerDrag(at(Control::Cutoff).translated(0, -1), false);
    panel.pointerUp();
    EXPECT_NEAR(value(Control::Cutoff), 64.0f / 127 + 1.0f / 250, 1e-6f);

    model.unavailable.insert({ Control::Cutoff, 0 });
    model.values[{ Control::Cutoff, 0 }] = 0.1f;
    panel.pointerDoubleClick(at(Control::Cutoff));
    EXPECT_EQ(value(Control::Cutoff), 0.1f);
}

TEST_F(KnobGestures, ValuePopupAndDisplayFollowTheMovingKnob)
{
    EXPECT_EQ(panel.currentFrame().popupItem, -1);
    panel.pointerDown(at(Control::Cutoff));
    panel.pointerDrag(at(Control::Cutoff).translated(0, -10), false);
    auto frame = panel.currentFrame();
    EXPECT_EQ(frame.popupItem, rig.item(Control::Cutoff));
    EXPECT_EQ(frame.popup, "CUTOFF  64");
    EXPECT_EQ(frame.snapshot.line1, "CUTOFF");
    EXPECT_EQ(frame.snapshot.line2, "64");
    panel.pointerUp();
    EXPECT_EQ(panel.currentFrame().popupItem, -1);
    EXPECT_EQ(panel.currentFrame().snapshot.line1, model.snap.line1);

    // A wheel step shows the popup for a while; a knob without a text shows a percentage.
    model.values[{ Control::Resonance, 0 }] = 0.5f;
    panel.wheel(at(Control::Resonance), 0.2f, false, false);
    EXPECT_EQ(panel.currentFrame().popup, "RESONANCE  51%");
    now += kiv::ui::HardwarePanel::kPopupMilliseconds - 1;
    EXPECT_EQ(panel.currentFrame().popupItem, rig.item(Control::Resonance));
    now += 2;
    EXPECT_EQ(panel.currentFrame().popupItem, -1);
}
} // namespace
