/*
 * Feeds pointer, keyboard and accessibility input to a panel and checks what reaches a recording
 * model. The model logs each press, release and value in order, so most tests compare that log
 * with an expected list, and the panel's own latches and touches are read from its input state.
 * Tests steer the panel by changing the model's snapshot, values or set of unavailable controls.
 * Access controls pick up such a change only after tick or updateAccessControls, while input and
 * the readout consult the model directly.
 */
#include "PanelTestSupport.h"
#include "ui/AccessControl.h"

#include <gtest/gtest.h>

namespace
{
using kiv::test::RecordingModel;
using kiv::ui::Control;
using Call = RecordingModel::Call;

struct PanelInput : ::testing::Test
{
    // Must stay the first member: the two references below are bound to objects it owns, and
    // members are initialised in order of declaration.
    kiv::test::PanelRig rig;
    RecordingModel& model = *rig.model;
    kiv::ui::HardwarePanel& panel = *rig.panel;

    // Presses and releases at the item's centre with no drag between, so whatever the model
    // records comes from the press and the release alone.
    void click(Control c, int index = 0)
    {
        const auto at = rig.centreOf(rig.item(c, index));
        panel.pointerDown(at);
        panel.pointerUp();
    }
    // Builds the expected log; the flag is true for a press and false for a release. Comparing
    // whole lists also catches extra calls and a wrong order.
    std::vector<Call> presses(std::initializer_list<std::tuple<Control, int, bool>> list)
    {
        std::vector<Call> out;
        for (const auto& [c, i, down] : list)
            out.push_back(RecordingModel::pressed(c, i, down));
        return out;
    }
    kiv::ui::HardwarePanel::AccessControl& access(Control c, int index = 0)
    {
        return panel.accessControl(rig.item(c, index));
    }
};

TEST_F(PanelInput, PanelKeysActivateTheirItems)
{
    struct Case
    {
        juce::KeyPress key;
        Control control;
        int index;
    };
    // Step keys run from 1 to 9 and on through a to g, giving indices 0 to 15: 9 is index 8 and a
    // is index 9. Shift with A must find the same step as a.
    const Case cases[] = {
        { juce::KeyPress(juce::KeyPress::escapeKey), Control::Stop, 0 },
        { juce::KeyPress(juce::KeyPress::spaceKey), Control::PlayPause, 0 },
        { juce::KeyPress('1'), Control::StepKey, 0 },
        { juce::KeyPress('9'), Control::StepKey, 8 },
        { juce::KeyPress('a'), Control::StepKey, 9 },
        { juce::KeyPress('A', juce::ModifierKeys::shiftModifier, 'A'), Control::StepKey, 9 },
        { juce::KeyPress('g'), Control::StepKey, 15 },
        { juce::KeyPress(juce::KeyPress::leftKey), Control::PageLeft, 0 },
        { juce::KeyPress(juce::KeyPress::rightKey), Control::PageRight, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.key.getTextDescription().toStdString());
        model.calls.clear();
        EXPECT_TRUE(panel.keyPressed(c.key));
        // A computer key sends the press alone, with no release after it.
        EXPECT_EQ(model.calls, presses({ { c.control, c.index, true } }));
    }

    model.calls.clear();
    // The neighbours of the mapped range, just past g and just before 1, are left for others to
    // handle.
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('h')));
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress('0')));
    model.unavailable.insert({ Control::Stop, 0 });
    // A mapped key whose control is unavailable is not consumed either, so the false result lets
    // it travel on.
    EXPECT_FALSE(panel.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(PanelInput, MuteClickLatchesUntilTheNextClick)
{
    click(Control::Mute);
    // Only the press has been sent so far: the release of the pointer leaves the latch on, and the
    // second click sends the model its release.
    EXPECT_TRUE(panel.inputState().muteLatched);
    // The latch is kept apart from the pressed item, so other controls can be clicked while Mute
    // is held.
    EXPECT_EQ(panel.inputState().pressedIndex, -1);
    click(Control::DrumPart, 2);
    click(Control::Mute);
    EXPECT_FALSE(panel.inputState().muteLatched);
    EXPECT_EQ(model.calls,
              presses({ { Control::Mute, 0, true }, { Control::DrumPart, 2, true }, { Control::Mute, 0, false } }));
}

TEST_F(PanelInput, LatchIsReleasedWhenItsControlBecomesUnavailable)
{
    click(Control::Solo);
    model.unavailable.insert({ Control::Solo, 0 });
    // The refresh finds the latched control unavailable and sends the missing release, without
    // which the model would go on treating Solo as held.
    panel.updateAccessControls();
    EXPECT_FALSE(panel.inputState().soloLatched);
    EXPECT_EQ(model.calls, presses({ { Control::Solo, 0, true }, { Control::Solo, 0, false } }));
}

TEST_F(PanelInput, StepKeyNeedsItsReleaseOnlyAsAKeyboardNote)
{
    model.snap.keyboard = true;
    // With the keyboard on, parts 9 and 11 play the step keys as notes, which must end, so the
    // release is sent too.
    model.snap.part = 9;
    click(Control::StepKey, 3);
    EXPECT_EQ(model.calls, presses({ { Control::StepKey, 3, true }, { Control::StepKey, 3, false } }));

    model.calls.clear();
    // The keyboard flag is still on; the part alone makes this an ordinary step press, which has
    // no release.
    model.snap.part = 2;
    click(Control::StepKey, 3);
    EXPECT_EQ(model.calls, presses({ { Control::StepKey, 3, true } }));

    // Activation sends the pair at once for a keyboard note.
    model.calls.clear();
    model.snap.part = 11;
    // Activation has no pointer release to wait for, so both calls must come from this one call or
    // the note would hang.
    panel.activate(rig.item(Control::StepKey, 5));
    EXPECT_EQ(model.calls, presses({ { Control::StepKey, 5, true }, { Control::StepKey, 5, false } }));
}

TEST_F(PanelInput, ShiftIsReleasedOnMouseUpAndFollowsTheComputerKey)
{
    click(Control::Shift);
    EXPECT_EQ(model.calls, presses({ { Control::Shift, 0, true }, { Control::Shift, 0, false } }));
    model.calls.clear();
    panel.setShiftKey(true);
    // A repeated key-down changes nothing, so three calls leave just one press and one release in
    // the log.
    panel.setShiftKey(true);
    panel.setShiftKey(false);
    EXPECT_EQ(model.calls, presses({ { Control::Shift, 0, true }, { Control::Shift, 0, false } }));
}

TEST_F(PanelInput, KnobDragCoversTheRangeIn250PixelsOr1000WithShift)
{
    // Moving up 75 pixels adds 75 / 250 = 0.3 to the starting 0.2, or 75 / 1000 = 0.075 in fine
    // mode.
    for (const auto& [fine, expected] : { std::pair { false, 0.5f }, std::pair { true, 0.275f } })
    {
        model.values[{ Control::Cutoff, 0 }] = 0.2f;
        model.calls.clear();
        const auto start = rig.centreOf(rig.item(Control::Cutoff));
        panel.pointerDown(start);
        panel.pointerDrag(start.translated(0, -75), fine);
        panel.pointerUp();
        // For a knob the pointer's press and release send nothing; the single call is the drag's.
        ASSERT_EQ(model.calls.size(), 1u);
        EXPECT_EQ(model.calls[0].what, "setValue");
        EXPECT_NEAR(model.calls[0].value, expected, 1e-5f);
    }
    // Far beyond the range the value is clamped before it is sent.
    const auto start = rig.centreOf(rig.item(Control::Cutoff));
    panel.pointerDown(start);
    // 400 pixels down is a change of -1.6, enough to reach zero from any starting value.
    panel.pointerDrag(start.translated(0, 400), false);
    EXPECT_EQ(model.calls.back().value, 0.0f);
    // Pushed past its end, the knob answers as soon as the drag turns back;
    // Shift taken mid-drag goes on from where the knob is, without a jump.
    panel.pointerDrag(start.translated(0, 375), false);
    // Turning back by 25 pixels gives 25 / 250 = 0.1, counted from the clamped zero. Counted from
    // where the drag began, the knob would still be stuck at its end.
    EXPECT_NEAR(model.calls.back().value, 0.1f, 1e-5f);
    panel.pointerDrag(start.translated(0, 275), true);
    // The last 100 pixels are fine ones, so they add 100 / 1000 = 0.1 to the 0.1 already reached.
    EXPECT_NEAR(model.calls.back().value, 0.2f, 1e-5f);
    panel.pointerUp();
}

TEST_F(PanelInput, RibbonAndSliderTakeThePointerHeight)
{
    const int ribbon = rig.item(Control::Ribbon);
    const auto& b = panel.items()[static_cast<std::size_t>(ribbon)].bounds;
    panel.setSize(640, 450); // half scale: positions still map through the panel
    // Item bounds are in the panel's own coordinates, so they are converted after the resize. A
    // quarter of the way down from the top is a value of 1 - 0.25 = 0.75.
    const auto at = panel.toComponent(b).getRelativePoint(0.5f, 0.25f);
    panel.pointerDown(at);
    EXPECT_TRUE(panel.inputState().ribbonTouched);
    panel.pointerUp();
    EXPECT_FALSE(panel.inputState().ribbonTouched);
    ASSERT_EQ(model.calls.size(), 3u);
    // The position goes out before the press, so the model knows where the ribbon is touched by
    // the time the touch begins.
    EXPECT_EQ(model.calls[0].what, "setValue");
    EXPECT_NEAR(model.calls[0].value, 0.75f, 1e-4f);
    EXPECT_EQ(model.calls[1], RecordingModel::pressed(Control::Ribbon, 0, true));
    EXPECT_EQ(model.calls[2], RecordingModel::pressed(Control::Ribbon, 0, false));

    model.calls.clear();
    const int slider = rig.item(Control::Arpeggiator);
    const auto sb = panel.toComponent(panel.items()[static_cast<std::size_t>(slider)].bounds);
    // The slider jumps to the pointer's height instead of moving by the distance dragged: 0.9 of
    // the way down gives 0.1, and 0.1 down gives 0.9. It sends values only, with no press or
    // release.
    panel.pointerDown(sb.getRelativePoint(0.5f, 0.9f));
    panel.pointerDrag(sb.getRelativePoint(0.5f, 0.1f), false);
    panel.pointerUp();
    ASSERT_EQ(model.calls.size(), 2u);
    EXPECT_NEAR(model.calls[0].value, 0.1f, 1e-3f);
    EXPECT_NEAR(model.calls[1].value, 0.9f, 1e-3f);
}

TEST_F(PanelInput, RibbonTouchIsReleasedWhenTheRibbonGoesAway)
{
    const int ribbon = rig.item(Control::Ribbon);
    // Activating the ribbon leaves it touched, unlike a pointer touch, which ends when the pointer
    // is released. Something else therefore has to end it when the control goes away.
    panel.activate(ribbon);
    EXPECT_TRUE(panel.inputState().ribbonTouched);
    model.unavailable.insert({ Control::Ribbon, 0 });
    // The periodic tick is enough to notice the change and send the release.
    panel.tick();
    EXPECT_FALSE(panel.inputState().ribbonTouched);
    panel.activate(ribbon); // touching an unavailable ribbon does nothing
    EXPECT_FALSE(panel.inputState().ribbonTouched);
    EXPECT_EQ(model.calls, presses({ { Control::Ribbon, 0, true }, { Control::Ribbon, 0, false } }));

    // Focus leaving a touched ribbon lets go of it too.
    model.unavailable.clear();
    model.calls.clear();
    panel.activate(ribbon);
    // Calls the focus handler directly, so the test needs no window or real keyboard focus.
    panel.accessControl(ribbon).focusLost(juce::Component::focusChangedDirectly);
    EXPECT_FALSE(panel.inputState().ribbonTouched);
    EXPECT_EQ(model.calls, presses({ { Control::Ribbon, 0, true }, { Control::Ribbon, 0, false } }));
}

TEST_F(PanelInput, UnavailableKeyPressSendsNothingAndHoldsNothing)
{
    model.unavailable.insert({ Control::Write, 0 });
    panel.pointerDown(rig.centreOf(rig.item(Control::Write)));
    EXPECT_EQ(panel.inputState().pressedIndex, -1);
    // With nothing held, the pointer's release must not send a release that has no press before
    // it.
    panel.pointerUp();
    panel.activate(rig.item(Control::Write));
    EXPECT_TRUE(model.calls.empty());
    // A press on empty panel surface holds nothing either.
    panel.pointerDown({ 5, 5 });
    EXPECT_EQ(panel.inputState().pressedIndex, -1);
}

TEST_F(PanelInput, AccessControlKeysAdjustKnobsAndActivateKeys)
{
    auto& knob = access(Control::Resonance);
    struct Case
    {
        juce::KeyPress key;
        float expected;
    };
    // Each key starts from 0.5. Arrows move by 0.01, or by a quarter of that with Shift; the page
    // keys move by 0.1, and Home and End go straight to the limits.
    const Case cases[] = {
        { juce::KeyPress(juce::KeyPress::homeKey), 0.0f },
        { juce::KeyPress(juce::KeyPress::endKey), 1.0f },
        { juce::KeyPress(juce::KeyPress::upKey), 0.51f },
        { juce::KeyPress(juce::KeyPress::leftKey), 0.49f },
        { juce::KeyPress(juce::KeyPress::upKey, juce::ModifierKeys::shiftModifier, 0), 0.5025f },
        { juce::KeyPress(juce::KeyPress::pageDownKey), 0.4f },
        { juce::KeyPress(juce::KeyPress::pageUpKey), 0.6f },
    };
    for (const auto& c : cases)
    {
        model.values[{ Control::Resonance, 0 }] = 0.5f;
        model.calls.clear();
        EXPECT_TRUE(knob.keyPressed(c.key));
        ASSERT_EQ(model.calls.size(), 1u);
        EXPECT_NEAR(model.calls[0].value, c.expected, 1e-6f);
    }
    model.values[{ Control::Resonance, 0 }] = 0.95f;
    knob.keyPressed(juce::KeyPress(juce::KeyPress::pageUpKey));
    // 0.95 + 0.1 would be 1.05, so the step is cut to exactly one.
    EXPECT_EQ(model.calls.back().value, 1.0f);
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));

    model.calls.clear();
    EXPECT_TRUE(access(Control::Tap).keyPressed(juce::KeyPress(juce::KeyPress::returnKey)));
    // Keys that mean nothing to a kind of control are refused, so they stay free for others:
    // arrows on a button here, Return on a knob above.
    EXPECT_FALSE(access(Control::Tap).keyPressed(juce::KeyPress(juce::KeyPress::upKey)));
    EXPECT_TRUE(access(Control::Ribbon).keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(model.calls, presses({ { Control::Tap, 0, true }, { Control::Ribbon, 0, true } }));

    // A disabled control handles nothing.
    model.calls.clear();
    model.unavailable.insert({ Control::Resonance, 0 });
    // The enabled state of an access control is refreshed here, not at the moment the model
    // changes.
    panel.updateAccessControls();
    EXPECT_FALSE(knob.isEnabled());
    EXPECT_FALSE(knob.keyPressed(juce::KeyPress(juce::KeyPress::homeKey)));
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(PanelInput, TitlesHelpAndEnabledStateFollowTheModel)
{
    auto& step = access(Control::StepKey, 0);
    // Indices count from zero, titles from one.
    EXPECT_EQ(step.getTitle(), "Step 1");
    EXPECT_EQ(step.getHelpText(), "Press Return or Space to activate.");
    EXPECT_EQ(access(Control::Value).getTitle(), "Value dial");
    EXPECT_EQ(access(Control::DrumPart, 5).getTitle(), "Drum part 6A");
    EXPECT_EQ(access(Control::SynthAccent, 15).getTitle(), "Synth accent part");
    EXPECT_EQ(access(Control::Mute).getHelpText(),
              "Press Return or Space to hold or release; select parts or steps while held.");
    EXPECT_EQ(access(Control::Ribbon).getHelpText(),
              "Press Return or Space to touch or release; use arrow keys to move.");
    EXPECT_EQ(access(Control::Arpeggiator).getHelpText(),
              "Use arrow keys to adjust, Page Up or Down for larger changes, Home or End for limits.");

    // Pages hold 16 steps, so the first key on page 2, counted from zero, is step 2 * 16 + 1 = 33.
    model.snap.page = 2;
    model.unavailable.insert({ Control::StepKey, 0 });
    // One tick refreshes title, help text and enabled state on the same component, so the
    // reference taken earlier stays good.
    panel.tick();
    EXPECT_EQ(step.getTitle(), "Step 33");
    EXPECT_FALSE(step.isEnabled());
    EXPECT_EQ(step.getHelpText(), "Unavailable in the current engine.");

    model.unavailable.clear();
    panel.tick();
    EXPECT_TRUE(step.isEnabled());
    EXPECT_EQ(step.getHelpText(), "Press Return or Space to activate.");
}

TEST_F(PanelInput, AccessibilityRolesActionsAndValues)
{
    auto knobHandler = access(Control::Value).createAccessibilityHandler();
    EXPECT_EQ(knobHandler->getRole(), juce::AccessibilityRole::slider);
    auto* value = knobHandler->getValueInterface();
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(value->getCurrentValueAsString(), "A.01: 120.0");
    // The same step as a plain arrow key, so assistive tools and the keyboard move the dial alike.
    EXPECT_EQ(value->getRange().getInterval(), 0.01);
    value->setValueAsString("0.25");
    EXPECT_EQ(model.calls.back().what, "setValue");
    EXPECT_FLOAT_EQ(model.calls.back().value, 0.25f);

    auto ribbonHandler = access(Control::Ribbon).createAccessibilityHandler();
    EXPECT_EQ(ribbonHandler->getRole(), juce::AccessibilityRole::slider);
    EXPECT_EQ(ribbonHandler->getValueInterface()->getCurrentValueAsString(), "50% released");
    // Pressing turns the touch on without moving the ribbon, so the text keeps its 50%.
    EXPECT_TRUE(ribbonHandler->getActions().invoke(juce::AccessibilityActionType::press));
    EXPECT_EQ(ribbonHandler->getValueInterface()->getCurrentValueAsString(), "50% touched");

    auto cutoff = access(Control::Cutoff).createAccessibilityHandler();
    // Set after the handler was made: the handler reads the model on each query, and 0.333 is
    // shown as 33%.
    model.values[{ Control::Cutoff, 0 }] = 0.333f;
    EXPECT_EQ(cutoff->getValueInterface()->getCurrentValueAsString(), "33%");
    // Knobs are adjusted, not pressed, so they offer no press action.
    EXPECT_FALSE(cutoff->getActions().contains(juce::AccessibilityActionType::press));

    auto rec = access(Control::Rec).createAccessibilityHandler();
    EXPECT_EQ(rec->getRole(), juce::AccessibilityRole::toggleButton);
    EXPECT_TRUE(rec->getCurrentState().isCheckable());
    EXPECT_FALSE(rec->getCurrentState().isChecked());
    model.snap.recording = true;
    // The checked state comes from the model's recording flag on each query, not from the presses
    // sent.
    EXPECT_TRUE(rec->getCurrentState().isChecked());
    model.calls.clear();
    rec->getActions().invoke(juce::AccessibilityActionType::press);
    EXPECT_EQ(model.calls, presses({ { Control::Rec, 0, true } }));

    auto stop = access(Control::Stop).createAccessibilityHandler();
    EXPECT_EQ(stop->getRole(), juce::AccessibilityRole::button);
    EXPECT_FALSE(stop->getCurrentState().isCheckable());

    // Read-only while disabled; setting then does nothing.
    model.unavailable.insert({ Control::Cutoff, 0 });
    // The handler made earlier follows the component's enabled state, so this refresh is what
    // turns it read-only.
    panel.updateAccessControls();
    model.calls.clear();
    EXPECT_TRUE(cutoff->getValueInterface()->isReadOnly());
    cutoff->getValueInterface()->setValue(0.9);
    EXPECT_TRUE(model.calls.empty());
}

TEST_F(PanelInput, ReadoutNamesTheHoveredItemAndItsState)
{
    // Nothing is hovered yet, and the readout is empty then.
    EXPECT_EQ(panel.readoutText(model.snap), "");
    panel.pointerMove(rig.centreOf(rig.item(Control::Value)));
    EXPECT_EQ(panel.readoutText(model.snap), "Value dial  |  50%  |  A.01: 120.0");

    panel.pointerMove(rig.centreOf(rig.item(Control::Ribbon)));
    EXPECT_EQ(panel.readoutText(model.snap), "RIBBON  |  50%  |  Released");

    panel.pointerMove(rig.centreOf(rig.item(Control::Tap)));
    EXPECT_EQ(panel.readoutText(model.snap), "TAP  |  Press to activate");
    panel.pointerDown(rig.centreOf(rig.item(Control::Tap)));
    // While the pointer is down the state replaces the hint on what to do.
    EXPECT_EQ(panel.readoutText(model.snap), "TAP  |  Pressed");
    panel.pointerUp();

    model.snap.playing = true;
    panel.pointerMove(rig.centreOf(rig.item(Control::PlayPause)));
    EXPECT_EQ(panel.readoutText(model.snap), "PLAY / PAUSE  |  Active");
    model.unavailable.insert({ Control::PlayPause, 0 });
    // The model is still playing, so this shows that being unavailable outranks being active. No
    // tick is needed, as the text is worked out on each call.
    EXPECT_EQ(panel.readoutText(model.snap), "PLAY / PAUSE  |  Unavailable");
    panel.pointerExit();
    EXPECT_EQ(panel.readoutText(model.snap), "");
}
} // namespace
