/*
 * Gives each panel item a keyboard and screen-reader presence and keeps it in step with the model.
 * Key presses and accessibility actions go back through the panel's activate, stepValue and
 * adjust, so the controls hold no values of their own. ValueBridge and ItemHandler read the model
 * when asked, while refreshAccessControls() pushes bounds, enabled state, title and help text into
 * the components. Holds on controls that become unavailable are released first, so the snapshot it
 * then takes already shows them released.
 */
#include "ui/AccessControl.h"

#include <cmath>

namespace kiv::ui
{
namespace
{
using Item = HardwarePanel::Item;

bool hasValue(const Item& item) { return item.kind != HardwarePanel::KindKey; }

// Limits the value before scaling, so 1.2 reads as 100. Halves follow the current rounding mode:
// with the default one, 0.125 becomes 12.5 and then 12.
int percent(double v) { return static_cast<int>(std::nearbyint(100.0 * juce::jlimit(0.0, 1.0, v))); }

// The ranged 0..1 value of a knob, ribbon or slider as accessibility sees it.
class ValueBridge : public juce::AccessibilityValueInterface
{
public:
    ValueBridge(HardwarePanel& p, HardwarePanel::AccessControl& c) : panel(p), control(c) { }

    bool isReadOnly() const override { return ! control.isEnabled(); }
    double getCurrentValue() const override
    {
        const auto& it = control.item();
        return panel.model().value(it.control, it.index);
    }
    juce::String getCurrentValueAsString() const override
    {
        const auto& it = control.item();
        // The value dial has no meaningful percentage to read out, so it speaks the two display
        // lines instead.
        if (it.control == Control::Value)
        {
            const auto snap = panel.model().snapshot();
            return snap.line1 + ": " + snap.line2;
        }
        juce::String text;
        text << percent(getCurrentValue()) << "%";
        if (it.control == Control::Ribbon)
            text << (panel.inputState().ribbonTouched ? " touched" : " released");
        return text;
    }
    void setValue(double v) override
    {
        // A disabled item ignores writes, matching what isReadOnly() reports.
        if (! isReadOnly())
            panel.adjust(control.itemIndex(), static_cast<float>(v));
    }
    void setValueAsString(const juce::String& text) override { setValue(text.getDoubleValue()); }
    // The step of 0.01 is one percent in the spoken text.
    AccessibleValueRange getRange() const override { return { { 0.0, 1.0 }, 0.01 }; }

private:
    HardwarePanel& panel;
    HardwarePanel::AccessControl& control;
};

class ItemHandler : public juce::AccessibilityHandler
{
public:
    ItemHandler(HardwarePanel& p, HardwarePanel::AccessControl& c, juce::AccessibilityRole itemRole,
                juce::AccessibilityActions itemActions, Interfaces itemInterfaces)
        : AccessibilityHandler(c, itemRole, std::move(itemActions), std::move(itemInterfaces)), panel(p), control(c)
    {
    }

    // The checked state is worked out from the lamp at each query rather than stored, so it cannot
    // drift from what the panel shows.
    juce::AccessibleState getCurrentState() const override
    {
        auto state = AccessibilityHandler::getCurrentState();
        const auto& it = control.item();
        if (! isToggleItem(it.control))
            return state;
        state = state.withCheckable();
        return panel.isLit(it, panel.model().snapshot()) ? state.withChecked() : state;
    }

private:
    HardwarePanel& panel;
    HardwarePanel::AccessControl& control;
};
} // namespace

bool isToggleItem(Control c)
{
    // A control not listed here counts as a plain button, so a new key that latches or shows a
    // selection has to be added.
    switch (c)
    {
        case Control::TempoLock:
        case Control::AutoBpmScan:
        case Control::Pattern:
        case Control::PartEdit:
        case Control::StepEdit:
        case Control::Song:
        case Control::Global:
        case Control::Midi:
        case Control::Rec:
        case Control::PlayPause:
        case Control::Mute:
        case Control::Solo:
        case Control::Shift:
        case Control::PatternSet:
        case Control::Keyboard:
        case Control::DrumPart:
        case Control::DrumAccent:
        case Control::SynthPart:
        case Control::SynthAccent:
        case Control::StepKey: return true;
        default: return false;
    }
}

HardwarePanel::AccessControl::AccessControl(HardwarePanel& p, int itemIndex) : panel(p), index(itemIndex)
{
    setAccessible(true);
    // Clicks fall through to the panel beneath, which does its own hit testing.
    setInterceptsMouseClicks(false, false);
    setWantsKeyboardFocus(true);
    // JUCE treats order 0 as not set, so item 0 gets 1 and the focus follows the item order.
    setExplicitFocusOrder(itemIndex + 1);
}

const HardwarePanel::Item& HardwarePanel::AccessControl::item() const
{
    // The control stores an index, not a copy, so the panel's item list must keep its order for as
    // long as the controls exist.
    return panel.items()[static_cast<std::size_t>(index)];
}

// Returning false hands the key on to the parent component, so only keys that were acted upon
// return true.
bool HardwarePanel::AccessControl::keyPressed(const juce::KeyPress& key)
{
    if (! isEnabled())
        return false;
    const auto& it = item();
    const int code = key.getKeyCode();
    const bool activation = code == juce::KeyPress::returnKey || code == juce::KeyPress::spaceKey;
    // The ribbon is both a key and a value: Return and Space touch or release it here, while its
    // arrow, Page, Home and End keys go on to the value code below.
    if (! hasValue(it) || (it.kind == KindRibbon && activation))
    {
        if (! activation)
            return false;
        panel.activate(index);
        return true;
    }

    const bool fine = key.getModifiers().isShiftDown();
    if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)
        panel.stepValue(index, 1, fine);
    else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)
        panel.stepValue(index, -1, fine);
    else
    {
        // Page keys move a tenth of the range, so 0.35 becomes 0.45 or 0.25; Home and End ignore
        // the current value.
        const float now = panel.model().value(it.control, it.index);
        float next = now;
        if (code == juce::KeyPress::pageUpKey)
            next = now + 0.1f;
        else if (code == juce::KeyPress::pageDownKey)
            next = now - 0.1f;
        else if (code == juce::KeyPress::homeKey)
            next = 0.0f;
        else if (code == juce::KeyPress::endKey)
            next = 1.0f;
        else
            return false;
        panel.adjust(index, next);
    }
    return true;
}

void HardwarePanel::AccessControl::focusGained(FocusChangeType) { panel.repaintChanges(); }

void HardwarePanel::AccessControl::focusLost(FocusChangeType)
{
    // A ribbon touched from the keyboard would stay held once the focus, and with it the releasing
    // key, moved elsewhere. The flag is cleared before the notification because the spoken value
    // reads it to say "released".
    if (item().control == Control::Ribbon && panel.input.ribbonTouched)
    {
        panel.input.ribbonTouched = false;
        panel.panelModel->press(Control::Ribbon, 0, false);
        panel.notifyValueChanged(index);
    }
    panel.repaintChanges();
}

std::unique_ptr<juce::AccessibilityHandler> HardwarePanel::AccessControl::createAccessibilityHandler()
{
    const auto& it = item();
    juce::AccessibilityActions actions;
    // Knobs and sliders get no press action; they are operated through the value interface alone.
    if (it.kind == KindKey || it.kind == KindRibbon)
        actions.addAction(juce::AccessibilityActionType::press, [this] { panel.activate(index); });

    // The ribbon takes this branch too, so it is a slider that can also be pressed.
    if (hasValue(it))
        return std::make_unique<ItemHandler>(
            panel, *this, juce::AccessibilityRole::slider, std::move(actions),
            juce::AccessibilityHandler::Interfaces(std::make_unique<ValueBridge>(panel, *this)));
    const auto role =
        isToggleItem(it.control) ? juce::AccessibilityRole::toggleButton : juce::AccessibilityRole::button;
    return std::make_unique<ItemHandler>(panel, *this, role, std::move(actions),
                                         juce::AccessibilityHandler::Interfaces {});
}

// A disabled control refuses key presses, so a hold left on it could not be ended from its own
// keys. Each hold is released in the model as well as in the panel's own flag.
void HardwarePanel::releaseUnavailableHolds()
{
    if (input.ribbonTouched && ! panelModel->available(Control::Ribbon, 0))
    {
        input.ribbonTouched = false;
        panelModel->press(Control::Ribbon, 0, false);
        notifyValueChanged(findItem(Control::Ribbon, 0));
        repaintChanges();
    }
    const std::pair<Control, bool*> latches[] = { { Control::Mute, &input.muteLatched },
                                                  { Control::Solo, &input.soloLatched },
                                                  { Control::PatternSet, &input.patternSetLatched } };
    for (const auto& [control, latch] : latches)
        if (*latch && ! panelModel->available(control, 0))
        {
            panelModel->press(control, 0, false);
            *latch = false;
        }
}

void HardwarePanel::updateAccessControls() { refreshAccessControls(); }

Snapshot HardwarePanel::refreshAccessControls()
{
    // Must come before the snapshot, or the titles and the caller's repaint would use the state
    // from before the release.
    releaseUnavailableHolds();
    auto snap = panelModel->snapshot();
    for (std::size_t i = 0; i < accessControls.size(); ++i)
    {
        // Control i belongs to item i; the constructor builds the two lists in the same order.
        auto& access = *accessControls[i];
        const auto& it = panelItems[i];
        const auto bounds = toComponent(it.bounds).toNearestInt();
        // This runs on every timer tick, so each property is set only when it differs, which
        // avoids needless layout work and accessibility notifications.
        if (access.getBounds() != bounds)
            access.setBounds(bounds);

        const bool enabled = availableItem(static_cast<int>(i));
        if (access.isEnabled() != enabled)
            access.setEnabled(enabled);

        const auto title = accessibleName(it, snap);
        if (access.getTitle() != title)
            access.setTitle(title);

        juce::String help;
        // The order matters: being unavailable overrides all other hints, and the three latching
        // keys must be caught before the general text for keys.
        if (! enabled)
            help = "Unavailable in the current engine.";
        else if (it.control == Control::Mute || it.control == Control::Solo || it.control == Control::PatternSet)
            help = "Press Return or Space to hold or release; select parts or steps while held.";
        else if (it.kind == KindRibbon)
            help = "Press Return or Space to touch or release; use arrow keys to move.";
        else if (it.kind != KindKey)
            help = "Use arrow keys to adjust, Page Up or Down for larger changes, Home or End for limits.";
        else
            help = "Press Return or Space to activate.";
        if (access.getHelpText() != help)
            access.setHelpText(help);
    }
    // Handed back so that tick() can repaint from the same state without a second snapshot.
    return snap;
}
} // namespace kiv::ui
