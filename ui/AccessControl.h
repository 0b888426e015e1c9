#pragma once

#include "ui/HardwarePanel.h"

namespace kiv::ui
{
// The invisible, focusable stand-in for one panel item: it carries keyboard
// focus, its own keys and what accessibility tools read and operate.
class HardwarePanel::AccessControl : public juce::Component
{
public:
    AccessControl(HardwarePanel& panel, int itemIndex);

    int itemIndex() const { return index; }
    const Item& item() const;

    bool keyPressed(const juce::KeyPress& key) override;
    void focusGained(FocusChangeType cause) override;
    void focusLost(FocusChangeType cause) override;
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    HardwarePanel& panel;
    int index;
};

// Whether accessibility reports the item as a toggle button (checkable, and
// checked while lit) rather than a plain button.
bool isToggleItem(Control control);
} // namespace kiv::ui
