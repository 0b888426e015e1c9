// Page switches as the user meets them: the panel comes back in the mode it
// was left in, and the keyboard goes to the page shown.
#include "EditorFixture.h"
#include "integration/IntegratedModel.h"

namespace kiv::integration
{
struct MainEditorFocusAccess
{
    static bool focusPending(const MainEditor& e) { return e.pageFocusPending; }
    static void settle(MainEditor& e) { e.pageFocusPending = false; }
};
} // namespace kiv::integration

namespace
{
using kiv::test::Access;
using kiv::ui::Control;
using Focus = kiv::integration::MainEditorFocusAccess;

struct EditorPages : kiv::test::EditorFixture
{
    kiv::ui::HardwarePanel& panel() { return Access::panel(*editor); }
    int panelMode() { return panel().model().snapshot().mode; }
    juce::Component* defaultFocus()
    {
        return editor->createKeyboardFocusTraverser()->getDefaultComponent(editor.get());
    }
};

TEST_F(EditorPages, ThePanelReturnsFromStudioInTheModeItWasLeftIn)
{
    struct Case
    {
        Control modeKey;
        bool playing;
        int expected;
    };
    const Case cases[] = {
        { Control::PartEdit, false, kiv::ui::ModePartEdit },
        { Control::Pattern, false, kiv::ui::ModePattern },
        // The song STUDIO started goes on playing: the panel follows it.
        { Control::PartEdit, true, kiv::ui::ModeSong },
        { Control::Song, false, kiv::ui::ModeSong },
    };
    for (const auto& c : cases)
    {
        processor.settings.songMode = false;
        processor.status.running = false;
        panel().model().press(c.modeKey, 0, true);
        panel().model().press(c.modeKey, 0, false);
        Access::studioTab(*editor).onClick();
        EXPECT_EQ(panelMode(), kiv::ui::ModeSong);
        processor.status.running = c.playing;
        Access::hardwareTab(*editor).onClick();
        EXPECT_EQ(panelMode(), c.expected) << static_cast<int>(c.modeKey) << (c.playing ? " playing" : "");
    }
}

TEST_F(EditorPages, TheShownPageTakesTheKeyboardOnShowAfterDialogsAndPageSwitches)
{
    // Not on screen yet: the request waits for the first show.
    EXPECT_TRUE(Focus::focusPending(*editor));
    EXPECT_EQ(defaultFocus(), &panel());

    Focus::settle(*editor);
    Access::studioTab(*editor).onClick();
    EXPECT_TRUE(Focus::focusPending(*editor));
    auto& studio = Access::studio(*editor);
    auto* inStudio = defaultFocus();
    EXPECT_TRUE(inStudio == &studio || studio.isParentOf(inStudio));

    Focus::settle(*editor);
    Access::hardwareTab(*editor).onClick();
    EXPECT_TRUE(Focus::focusPending(*editor));
    EXPECT_EQ(defaultFocus(), &panel());

    // Every system dialog reports its closing; the page takes the keyboard back.
    Focus::settle(*editor);
    editor->prompts.dialogClosed();
    EXPECT_TRUE(Focus::focusPending(*editor));

    // A click on the top bar leaves the keyboard where it is.
    for (juce::Component* c : std::initializer_list<juce::Component*> {
             &Access::hardwareTab(*editor), &Access::studioTab(*editor), &Access::clockSelector(*editor),
             &Access::tailSelector(*editor), &Access::loadPcmButton(*editor) })
        EXPECT_FALSE(c->getMouseClickGrabsKeyboardFocus()) << c->getTitle();
}

TEST_F(EditorPages, PanelKeysLeaveShortcutsWithModifiersToTheHost)
{
    auto& p = panel();
    const auto stepOne = juce::KeyPress('1');
    const auto ctrlOne = juce::KeyPress('1', juce::ModifierKeys::ctrlModifier, 0);
    const auto ctrlA = juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0);
    EXPECT_FALSE(p.handlePanelKey(ctrlOne));
    EXPECT_FALSE(p.handlePanelKey(ctrlA));
    EXPECT_TRUE(p.handlePanelKey(stepOne));
}
} // namespace
