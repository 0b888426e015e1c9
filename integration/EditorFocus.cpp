// Where the editor's keyboard goes: to the page shown (the panel or the studio
// view), on first show, after each dialog and after a page switch.
#include "integration/MainEditor.h"

namespace kiv::integration
{
namespace
{
// When the window gains focus and nothing in it holds the keyboard, JUCE asks
// for a default component: the page shown, not the first top-bar button.
class PageFocusTraverser : public juce::KeyboardFocusTraverser
{
public:
    explicit PageFocusTraverser(juce::Component& shownPage) : page(shownPage) { }

    juce::Component* getDefaultComponent(juce::Component* parent) override
    {
        if (page.isVisible())
        {
            if (page.getWantsKeyboardFocus())
                return &page;
            if (auto* inside = juce::KeyboardFocusTraverser::getDefaultComponent(&page))
                return inside;
        }
        return juce::KeyboardFocusTraverser::getDefaultComponent(parent);
    }

private:
    juce::Component& page;
};
} // namespace

juce::Component& MainEditor::focusPage()
{
    if (studioVisible)
        return studio;
    return panel;
}

std::unique_ptr<juce::ComponentTraverser> MainEditor::createKeyboardFocusTraverser()
{
    return std::make_unique<PageFocusTraverser>(focusPage());
}

void MainEditor::requestPageFocus()
{
    pageFocusPending = true;
    applyPageFocus();
}

void MainEditor::applyPageFocus()
{
    auto& page = focusPage();
    if (! pageFocusPending || ! page.isShowing())
        return;
    page.grabKeyboardFocus();
    // A window not yet focused by the system takes the keyboard later; the
    // request stands until the page really holds it.
    if (page.hasKeyboardFocus(true))
        pageFocusPending = false;
}

void MainEditor::visibilityChanged() { applyPageFocus(); }

void MainEditor::parentHierarchyChanged()
{
    fitWindowToScreen();
    applyPageFocus();
}

void MainEditor::focusOfChildComponentChanged(FocusChangeType) { applyPageFocus(); }
} // namespace kiv::integration
