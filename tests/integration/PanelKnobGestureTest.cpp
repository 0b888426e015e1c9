// The panel's knob gestures on the real panel model: what a wheel notch, an
// arrow key, a drag or a double-click sets, read back from the processor.
#include "PanelFixture.h"
#include "synth/PartState.h"
#include "ui/AccessControl.h"
#include "ui/HardwarePanel.h"

namespace
{
using kiv::test::Control;
using kiv::test::PanelModel;
using Parameter = kiv::synth::Parameter;

struct RealKnobGestures : ::testing::Test
{
    kiv::test::ProcessorRig rig;
    KIVStudioProcessor& processor = rig.processor;
    kiv::ui::HardwarePanel panel { std::make_unique<PanelModel>(processor), kiv::ui::PanelArt {} };

    juce::Point<float> at(Control c)
    {
        return panel.toComponent(panel.items()[static_cast<std::size_t>(panel.findItem(c, 0))].bounds).getCentre();
    }
    void drag(Control c, float pixelsUp, bool fine)
    {
        panel.pointerDown(at(c));
        panel.pointerDrag(at(c).translated(0, -pixelsUp), fine);
        panel.pointerUp();
    }
    void arrow(Control c, int keyCode)
    {
        panel.accessControl(panel.findItem(c, 0)).keyPressed(juce::KeyPress(keyCode));
    }
    int wave() const { return processor.settings.sample[0].load(); }
    int synth(Parameter p) const { return processor.synthParts.get(0, p); }
};

TEST_F(RealKnobGestures, TheWaveDialMovesOneWaveANotchAndSweepsAllWavesIn250Pixels)
{
    panel.model().press(Control::PartEdit, 0, true); // drum part 1, WAVE page
    processor.settings.sample[0] = 1;
    panel.wheel(at(Control::Value), 0.2f, false, false);
    EXPECT_EQ(wave(), 2);
    arrow(Control::Value, juce::KeyPress::upKey);
    EXPECT_EQ(wave(), 3);
    arrow(Control::Value, juce::KeyPress::downKey);
    panel.wheel(at(Control::Value), -0.2f, false, false);
    EXPECT_EQ(wave(), 1);

    drag(Control::Value, 250.0f, false);
    EXPECT_EQ(wave(), 207);
    processor.settings.sample[0] = 1;
    drag(Control::Value, 250.0f, true); // a quarter of the range: round(206 / 4) + 1
    EXPECT_EQ(wave(), 53);
    // 57 pixels, which once swept 78 waves, now move about a quarter of that.
    processor.settings.sample[0] = 1;
    drag(Control::Value, 57.0f, false);
    EXPECT_EQ(wave(), 48);
}

TEST_F(RealKnobGestures, KnobsStepTheirOwnValuesAndDoubleClickRestoresTheDefault)
{
    // Synth part S1: the filter's cutoff in its own integers.
    processor.settings.selectedPart = 9;
    const auto defaults = kiv::synth::PartState::defaultValues();
    const int cutoffDefault = defaults[static_cast<std::size_t>(Parameter::Cutoff)];
    processor.setSynthParameter(9, static_cast<int>(Parameter::Cutoff), 10);
    panel.wheel(at(Control::Cutoff), 0.2f, false, false);
    EXPECT_EQ(synth(Parameter::Cutoff), 11);
    panel.pointerDoubleClick(at(Control::Cutoff));
    EXPECT_EQ(synth(Parameter::Cutoff), cutoffDefault);
    EXPECT_EQ(panel.popupText(panel.findItem(Control::Cutoff, 0)), "CUTOFF  " + juce::String(cutoffDefault));

    // The effect type goes one type a notch, and shows its name.
    processor.settings.fxType[0] = 3;
    panel.wheel(at(Control::EffectType), 0.2f, false, true);
    EXPECT_EQ(processor.settings.fxType[0].load(), 4);

    // Drum part 1: level and pan return to their declared defaults.
    processor.settings.selectedPart = 0;
    processor.settings.level[0] = 0.1f;
    processor.settings.pan[0] = -0.7f;
    panel.pointerDoubleClick(at(Control::Level));
    panel.pointerDoubleClick(at(Control::Pan));
    EXPECT_FLOAT_EQ(processor.settings.level[0].load(), 0.72f);
    EXPECT_FLOAT_EQ(processor.settings.pan[0].load(), 0.0f);
    EXPECT_EQ(panel.popupText(panel.findItem(Control::Pan, 0)), "PAN  C");
    // Master volume shows its gain with the unit; the ribbon its percentage.
    EXPECT_TRUE(panel.popupText(panel.findItem(Control::MasterVolume, 0)).endsWith(" dB"));
    processor.settings.arpRibbonPosition = 0.25f;
    EXPECT_EQ(panel.popupText(panel.findItem(Control::Ribbon, 0)), "RIBBON  25%");
}
} // namespace
