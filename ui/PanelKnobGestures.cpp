// Knob gestures beyond the plain drag: wheel steps, double-click to default,
// stepping by whole values, and the value popup that shows while a knob moves.
#include "ui/HardwarePanel.h"

#include <cmath>

namespace kiv::ui
{
namespace
{
// Wheel travel (in JUCE's wheel units) that makes one step when scrolling is smooth.
constexpr float kSmoothTravelPerStep = 0.1f;

bool hasValue(const PanelItem& item) { return item.kind != PanelItem::KindKey; }
} // namespace

void HardwarePanel::stepValue(int index, int steps, bool fine)
{
    if (steps == 0 || ! availableItem(index))
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    if (! hasValue(item))
        return;
    const auto knob = panelModel->knobScale(item.control, item.index);
    const auto count = static_cast<float>(std::max(knob.steps, 1));
    const float now = panelModel->value(item.control, item.index);
    float next = 0.0f;
    if (fine && knob.continuous)
        next = now + static_cast<float>(steps) * kKnobFineFactor / count;
    else
        // From the step the knob is on, so a knob between steps lands on one.
        next = (std::nearbyint(now * count) + static_cast<float>(steps)) / count;
    input.popupIndex = index;
    input.popupUntil = clock() + kPopupMilliseconds;
    adjust(index, next);
}

void HardwarePanel::wheel(juce::Point<float> position, float delta, bool smooth, bool fine)
{
    const int index = hit(toPanel(position));
    if (index < 0 || delta == 0.0f)
        return;
    int steps = delta > 0.0f ? 1 : -1;
    if (smooth)
    {
        input.wheelTravel += delta;
        steps = static_cast<int>(input.wheelTravel / kSmoothTravelPerStep);
        input.wheelTravel -= static_cast<float>(steps) * kSmoothTravelPerStep;
    }
    stepValue(index, steps, fine);
}

void HardwarePanel::pointerDoubleClick(juce::Point<float> position)
{
    const int index = hit(toPanel(position));
    if (index < 0 || ! availableItem(index))
        return;
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    if (item.kind != KindKnob)
        return;
    const float preset = panelModel->knobScale(item.control, item.index).defaultValue;
    if (preset < 0.0f)
        return;
    if (input.pressedIndex == index)
        input.dragValue = clampUnit(preset); // a drag that follows goes on from the default
    input.popupIndex = index;
    input.popupUntil = clock() + kPopupMilliseconds;
    adjust(index, preset);
}

int HardwarePanel::popupItem() const
{
    const int pressed = input.pressedIndex;
    if (pressed >= 0 && pressed < static_cast<int>(panelItems.size())
        && hasValue(panelItems[static_cast<std::size_t>(pressed)]))
        return pressed;
    if (input.popupIndex >= 0 && static_cast<juce::int32>(input.popupUntil - clock()) > 0)
        return input.popupIndex;
    return -1;
}

juce::String HardwarePanel::popupText(int index) const
{
    if (index < 0 || index >= static_cast<int>(panelItems.size()))
        return {};
    const auto& item = panelItems[static_cast<std::size_t>(index)];
    auto text = panelModel->knobScale(item.control, item.index).text;
    if (text.isEmpty())
        text = juce::String(
                   static_cast<int>(std::nearbyint(100.0f * clampUnit(panelModel->value(item.control, item.index)))))
               + "%";
    if (item.control == Control::Value)
        return text;
    return item.label + "  " + text;
}

void HardwarePanel::mouseDoubleClick(const juce::MouseEvent& e) { pointerDoubleClick(e.position); }

void HardwarePanel::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    // Some systems turn Shift + wheel into a sideways scroll.
    float delta = w.deltaY != 0.0f ? w.deltaY : w.deltaX;
    if (w.isReversed)
        delta = -delta;
    if (hit(toPanel(e.position)) < 0)
    {
        juce::Component::mouseWheelMove(e, w);
        return;
    }
    wheel(e.position, delta, w.isSmooth, e.mods.isShiftDown() || input.shiftKeyDown);
}
} // namespace kiv::ui
