// Mouse, computer keyboard and activation of the panel's items.
#include "ui/AccessControl.h"
#include "ui/HardwarePanel.h"

#include <cmath>

namespace kiv::ui
{
namespace
{
// Keys that toggle: one click holds them down and the next lets go. activate() keeps their state
// in the input latches.
bool isLatchKey(Control c) { return c == Control::Mute || c == Control::Solo || c == Control::PatternSet; }

// Clamping first turns a NaN into 0 before the integer cast. In the default rounding mode halves
// go to the even number: 0.125 reads 12 and 0.375 reads 38.
int percent(float v) { return static_cast<int>(std::nearbyint(100.0f * clampUnit(v))); }
} // namespace

// Accepts any index, so callers can pass the -1 of a failed hit or search. LoadWavs counts as
// available without asking the model.
bool HardwarePanel::availableItem(int index) const
{
    if (index < 0 || index >= static_cast<int>(panelItems.size()))
        return false;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    return item.control == Control::LoadWavs || panelModel->available(item.control, item.index);
}

// A step key needs a release only while the snapshot has keyboard set and its part is 9 to 13;
// otherwise the press alone does the work.
bool HardwarePanel::needsStepRelease(const Item& item) const
{
    if (item.control != Control::StepKey)
        return false;
    const auto snap = panelModel->snapshot();
    return snap.keyboard && snap.part >= 9 && snap.part <= 13;
}

void HardwarePanel::notifyValueChanged(int index)
{
    if (index < 0 || index >= static_cast<int>(accessControls.size()))
        return;
    // The handler can be null, in which case there is nobody to tell.
    if (auto* handler = accessControls[static_cast<std::size_t>(index)]->getAccessibilityHandler())
        handler->notifyAccessibilityEvent(juce::AccessibilityEvent::valueChanged);
}

juce::String HardwarePanel::accessibleName(const Item& item, const Snapshot& snap) const
{
    switch (item.control)
    {
        case Control::Value: return "Value dial";
        case Control::Reset: return "Reset or erase";
        case Control::Rec: return "Record";
        case Control::Mute: return "Part mute";
        case Control::PageLeft: return "Previous step page";
        case Control::PageRight: return "Next step page";
        case Control::Motion:
        case Control::MotionSeq: return "Motion sequence";
        case Control::DrumPart: return "Drum part " + item.label;
        case Control::DrumAccent: return "Drum accent part";
        case Control::SynthPart: return "Synth part " + item.label;
        case Control::SynthAccent: return "Synth accent part";
        // Steps are numbered across pages of 16: page 2 with index 4 reads "Step 37".
        case Control::StepKey: return "Step " + juce::String(snap.page * 16 + item.index + 1);
        case Control::LoadWavs: return "Load drum WAVs";
        default: return item.label;
    }
}

// Hover takes precedence over keyboard focus. Availability is tested before any value or key
// state, and a held key reads "Pressed" even when it is also lit.
juce::String HardwarePanel::readoutText(const Snapshot& snap) const
{
    int index = input.hoverIndex;
    if (index < 0)
        index = focusedItem();
    if (index < 0 || index >= static_cast<int>(panelItems.size()))
        return {};
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    juce::String text = accessibleName(item, snap) + "  |  ";
    if (! availableItem(index))
        return text + "Unavailable";
    if (item.kind != KindKey)
    {
        text << percent(panelModel->value(item.control, item.index)) << "%";
        if (item.control == Control::Value)
            text << "  |  " << snap.line1 << ": " << snap.line2;
        if (item.control == Control::Ribbon)
            text << (input.ribbonTouched ? "  |  Touched" : "  |  Released");
        return text;
    }
    if (input.pressedIndex == index)
        return text + "Pressed";
    return text + (isLit(item, snap) ? "Active" : "Press to activate");
}

void HardwarePanel::pointerMove(juce::Point<float> position)
{
    const int now = hit(toPanel(position));
    // Movement within one item changes nothing drawn, so it asks for no repaint.
    if (now != input.hoverIndex)
    {
        input.hoverIndex = now;
        repaintChanges();
    }
}

void HardwarePanel::pointerExit()
{
    if (input.hoverIndex >= 0)
    {
        input.hoverIndex = -1;
        repaintChanges();
    }
}

// Starts a hold that pointerDrag and pointerUp continue through pressedIndex. Setting that to -1
// makes both ignore the rest of the gesture, which is how unavailable items and latch keys drop
// out.
void HardwarePanel::pointerDown(juce::Point<float> position)
{
    const int index = hit(toPanel(position));
    input.hoverIndex = index;
    input.pressedIndex = index;
    input.holdRelease = false;
    if (index < 0)
        return;

    const auto& item = panelItems[static_cast<std::size_t>(index)];
    auto& access = *accessControls[static_cast<std::size_t>(index)];
    if (item.control == Control::LoadWavs)
    {
        access.grabKeyboardFocus();
        panelModel->loadWavs();
        return;
    }
    if (! availableItem(index))
    {
        input.pressedIndex = -1;
        repaintChanges();
        return;
    }

    access.grabKeyboardFocus();
    if (isLatchKey(item.control))
    {
        // Cleared before activate() so that pointerUp sends no release; the latch stays until the
        // next activation.
        input.pressedIndex = -1;
        activate(index);
    }
    else if (item.kind == KindKey)
    {
        // Decided before the press reaches the model and kept for pointerUp, because the model's
        // state may differ by the time the key is let go.
        input.holdRelease = needsStepRelease(item);
        panelModel->press(item.control, item.index, true);
        notifyValueChanged(index);
    }
    else
    {
        input.dragStartY = position.y;
        input.dragStartValue = panelModel->value(item.control, item.index);
        input.dragValue = input.dragStartValue;
        input.dragLastY = position.y;
        if (item.kind == KindRibbon || item.kind == KindSlider)
        {
            const auto p = toPanel(position);
            // The top edge is 1 and the bottom 0: with a top of 400 and a height of 200, y = 450
            // gives 0.75. A click thus jumps to the pointer, while a knob waits for a drag. The
            // ribbon gets its position before its touch, so the touch starts at the right value.
            adjust(index, 1.0f - (p.y - item.bounds.getY()) / item.bounds.getHeight());
            if (item.kind == KindRibbon)
                setRibbonTouch(true);
        }
    }
    repaintChanges();
}

void HardwarePanel::pointerDrag(juce::Point<float> position, bool fine)
{
    const int index = input.pressedIndex;
    if (index < 0 || ! availableItem(index))
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    if (item.kind == KindKey)
    {
        repaintChanges();
        return;
    }
    float v = 0.0f;
    if (item.kind == KindRibbon || item.kind == KindSlider)
        v = 1.0f - (toPanel(position).y - item.bounds.getY()) / item.bounds.getHeight();
    else
    {
        // Travel adds up move by move, so Shift can change mid-drag without a
        // jump, and a knob pushed past its end answers as soon as it turns back.
        const float travel = (input.dragLastY - position.y) / kKnobDragPixels;
        // Moving 50 pixels up adds 0.2, or 0.05 when fine. The sum is kept here and not read back
        // from the model, so small moves still add up if the model rounds to steps.
        input.dragValue = clampUnit(input.dragValue + travel * (fine ? kKnobFineFactor : 1.0f));
        input.dragLastY = position.y;
        v = input.dragValue;
    }
    panelModel->setValue(item.control, item.index, clampUnit(v));
    notifyValueChanged(index);
    repaintChanges();
}

// Ends the hold. The ribbon's release and a note's release go out without an availability check,
// so neither stays down if the item became unavailable meanwhile.
void HardwarePanel::pointerUp()
{
    const int index = input.pressedIndex;
    if (index < 0)
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    if (item.control == Control::Ribbon)
    {
        if (input.ribbonTouched)
        {
            input.ribbonTouched = false;
            panelModel->press(Control::Ribbon, 0, false);
            notifyValueChanged(index);
        }
    }
    else if (input.holdRelease || (item.control == Control::Shift && availableItem(index)))
    {
        panelModel->press(item.control, item.index, false);
        notifyValueChanged(index);
    }
    input.holdRelease = false;
    input.pressedIndex = -1;
    repaintChanges();
}

// One activation stands for a whole click, as no separate key-up follows. The ribbon and the latch
// keys therefore toggle, and other keys that need a release get it straight after the press.
void HardwarePanel::activate(int index)
{
    if (index < 0 || index >= static_cast<int>(panelItems.size()))
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    if (item.control == Control::Ribbon)
        setRibbonTouch(! input.ribbonTouched);
    else if (item.control == Control::LoadWavs)
        panelModel->loadWavs();
    else if (availableItem(index))
    {
        if (isLatchKey(item.control))
        {
            bool& latch = item.control == Control::Mute   ? input.muteLatched
                          : item.control == Control::Solo ? input.soloLatched
                                                          : input.patternSetLatched;
            latch = ! latch;
            // The new latch state is sent as the key's position: down on the first activation, up
            // on the second.
            panelModel->press(item.control, item.index, latch);
        }
        else
        {
            const bool release = item.control == Control::Shift || needsStepRelease(item);
            panelModel->press(item.control, item.index, true);
            if (release)
                panelModel->press(item.control, item.index, false);
        }
    }
    notifyValueChanged(index);
    repaintChanges();
}

void HardwarePanel::adjust(int index, float value)
{
    if (! availableItem(index))
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    panelModel->setValue(item.control, item.index, clampUnit(value));
    notifyValueChanged(index);
    repaintChanges();
}

// Repeated calls with the same state are dropped, so the model sees one press and one release per
// touch. Only starting a touch needs the ribbon to be available; ending one is let through.
void HardwarePanel::setRibbonTouch(bool touched)
{
    if (touched == input.ribbonTouched)
        return;
    if (touched && ! panelModel->available(Control::Ribbon, 0))
        return;
    input.ribbonTouched = touched;
    panelModel->press(Control::Ribbon, 0, touched);
    notifyValueChanged(findItem(Control::Ribbon, 0));
    repaintChanges();
}

bool HardwarePanel::handlePanelKey(const juce::KeyPress& key)
{
    // Shortcuts with Ctrl, Alt or Cmd belong to the editor and the host.
    const auto mods = key.getModifiers();
    if (mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;
    Control control = Control::Stop;
    int controlIndex = 0;
    const int code = key.getKeyCode();
    auto c = juce::CharacterFunctions::toLowerCase(key.getTextCharacter());
    // Some key events carry no text character, so an ASCII key code stands in for it.
    if (c == 0 && code > 0 && code < 128)
        c = juce::CharacterFunctions::toLowerCase(static_cast<juce::juce_wchar>(code));

    if (code == juce::KeyPress::escapeKey)
        control = Control::Stop;
    else if (code == juce::KeyPress::spaceKey)
        control = Control::PlayPause;
    else if (code == juce::KeyPress::leftKey)
        control = Control::PageLeft;
    else if (code == juce::KeyPress::rightKey)
        control = Control::PageRight;
    else if (c >= '1' && c <= '9')
        control = Control::StepKey, controlIndex = static_cast<int>(c - '1');
    else if (c >= 'a' && c <= 'g')
        control = Control::StepKey, controlIndex = 9 + static_cast<int>(c - 'a');
    else
        return false;

    const int index = findItem(control, controlIndex);
    // Returning false leaves the key unconsumed, so JUCE can offer it to parent components.
    if (index < 0 || ! availableItem(index))
        return false;
    activate(index);
    return true;
}

void HardwarePanel::setShiftKey(bool down)
{
    if (down == input.shiftKeyDown)
        return;
    // Recorded even when the model's Shift is unavailable, because mouseDrag also reads it to
    // choose fine movement. The test above filters out calls where another modifier changed.
    input.shiftKeyDown = down;
    if (panelModel->available(Control::Shift, 0))
        panelModel->press(Control::Shift, 0, down);
    repaintChanges();
}

void HardwarePanel::mouseMove(const juce::MouseEvent& e) { pointerMove(e.position); }
void HardwarePanel::mouseExit(const juce::MouseEvent&) { pointerExit(); }
void HardwarePanel::mouseDown(const juce::MouseEvent& e) { pointerDown(e.position); }
void HardwarePanel::mouseDrag(const juce::MouseEvent& e)
{
    pointerDrag(e.position, e.mods.isShiftDown() || input.shiftKeyDown);
}
void HardwarePanel::mouseUp(const juce::MouseEvent&) { pointerUp(); }
bool HardwarePanel::keyPressed(const juce::KeyPress& key) { return handlePanelKey(key); }
void HardwarePanel::modifierKeysChanged(const juce::ModifierKeys& mods) { setShiftKey(mods.isShiftDown()); }
void HardwarePanel::focusGained(FocusChangeType) { repaintChanges(); }
} // namespace kiv::ui
