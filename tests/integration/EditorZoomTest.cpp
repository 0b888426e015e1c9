// The editor's zoom and top bar at every size it can take.
#include "EditorFixture.h"
#include "integration/EditorTopBar.h"
#include "integration/EditorZoom.h"
#include "ui/KnobPopup.h"

namespace
{
using kiv::test::Access;
namespace zoom = kiv::integration::zoom;

TEST(EditorZoomLevels, OpenAtTheLargestZoomThatFitsTheScreen)
{
    struct Case
    {
        int width;
        int height;
        int remembered;
        int expected;
    };
    const Case cases[] = {
        { 1366, 768, 0, 75 }, // a small laptop: nothing larger fits
        { 1920, 1080, 0, 100 }, // 125 % would be 1165 high
        { 2560, 1440, 0, 150 },   { 3840, 2160, 0, 200 }, { 3840, 2160, 125, 125 }, // the zoom chosen before
        { 1920, 1080, 200, 100 }, // ... but never beyond the screen
        { 1024, 600, 100, 75 }, // even 75 % is too big: the smallest, shrunk to the screen
        { 0, 0, 150, 150 }, // no screen known
        { 0, 0, 0, 100 },         { 0, 0, 90, 100 }, // not a level: forgotten
    };
    for (const auto& c : cases)
        EXPECT_EQ(zoom::toOpen(c.remembered, { 0, 0, c.width, c.height }), c.expected)
            << c.width << "x" << c.height << " remembered " << c.remembered;

    EXPECT_EQ(zoom::editorSize(100), juce::Point<int>(1280, 940));
    EXPECT_EQ(zoom::editorSize(75), juce::Point<int>(960, 715));
    EXPECT_EQ(zoom::step(100, 1), 125);
    EXPECT_EQ(zoom::step(200, 1), 200);
    EXPECT_EQ(zoom::step(75, -1), 75);
}

TEST(EditorTopBarLayout, EveryControlStaysWholeAndVisibleFromTheMinimumWidthUp)
{
    for (const int width : { 880, 960, 1024, 1280, 1600, 2400 })
    {
        const auto bar = kiv::integration::layoutTopBar(width);
        // Only the export tail may leave the bar (for Options), and only when it is narrow.
        if (width == 880 || width >= 1024)
        {
            EXPECT_EQ(bar[kiv::integration::SlotTail].isEmpty(), width == 880) << width;
        }
        int previousRight = 0;
        for (std::size_t i = 0; i < bar.size(); ++i)
        {
            if (i == kiv::integration::SlotTail && bar[i].isEmpty())
                continue;
            EXPECT_FALSE(bar[i].isEmpty()) << width << " slot " << i;
            EXPECT_LT(previousRight, bar[i].getX()) << width << " slot " << i;
            EXPECT_LE(bar[i].getRight(), width) << width << " slot " << i;
            previousRight = bar[i].getRight();
        }
    }
}

struct EditorZoom : kiv::test::EditorFixture
{
};

TEST_F(EditorZoom, ZoomSizesThePanelAndIsKeptWithTheProject)
{
    for (const int level : zoom::kLevels)
    {
        editor->setZoom(level);
        EXPECT_EQ(editor->getWidth(), zoom::editorSize(level).x) << level;
        EXPECT_EQ(editor->getHeight(), zoom::editorSize(level).y) << level;
        EXPECT_NEAR(Access::panel(*editor).panelScale(), level / 100.0f, 1e-6f) << level;
    }
    // Ctrl + minus and Ctrl + plus step through the levels; plain keys do nothing.
    editor->setZoom(125);
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('-', juce::ModifierKeys::ctrlModifier, '-')));
    EXPECT_EQ(editor->zoom(), 100);
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('=', juce::ModifierKeys::ctrlModifier, '+')));
    EXPECT_TRUE(editor->keyPressed(juce::KeyPress('=', juce::ModifierKeys::ctrlModifier, '+')));
    EXPECT_EQ(editor->zoom(), 150);
    EXPECT_FALSE(editor->keyPressed(juce::KeyPress('-')));
    EXPECT_EQ(editor->zoom(), 150);

    // Saved with the project and back after a reload, in a new editor.
    juce::MemoryBlock saved;
    processor.getStateInformation(saved);
    processor.editorZoom = 0;
    processor.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    EXPECT_EQ(processor.editorZoom.load(), 150);
    close();
    open();
    EXPECT_EQ(editor->zoom(), 150);
    EXPECT_EQ(editor->getWidth(), 1920);
}
} // namespace

namespace
{
TEST_F(EditorZoom, AtTheMinimumWidthEveryTopBarTextShowsWhole)
{
    kiv::test::Access::loadPcmButton(*editor).setButtonText("SYNTH PCM 76/76");
    for (const int width : { 880, 1280 })
    {
        editor->setSize(width, 700);
        for (auto* child : editor->getChildren())
        {
            if (! child->isVisible() || child->getY() > 10)
                continue; // the pages and the studio's own widgets
            EXPECT_LE(child->getRight(), width) << child->getTitle();
            juce::String text;
            if (auto* button = dynamic_cast<juce::TextButton*>(child))
                text = button->getButtonText();
            else if (auto* combo = dynamic_cast<juce::ComboBox*>(child))
                for (int i = 0; i < combo->getNumItems(); ++i)
                    text = combo->getItemText(i).length() > text.length() ? combo->getItemText(i) : text;
            if (text.isEmpty())
                continue;
            // JUCE's button font at the bar's height, inside the indents it draws with;
            // a combo box keeps its arrow's room.
            const float room = static_cast<float>(child->getWidth())
                               - (dynamic_cast<juce::ComboBox*>(child) != nullptr ? 30.0f : 18.0f);
            const auto font = juce::Font(juce::jmin(16.0f, child->getHeight() * 0.6f));
            EXPECT_LE(font.getStringWidthFloat(text), room) << width << ": " << text;
        }
    }
}
} // namespace

namespace
{
// Every panel element and the knob popup inside the window, no two elements
// on top of each other, at every zoom and at the smallest and default sizes.
TEST_F(EditorZoom, PanelElementsStayInsideTheWindowAndApartAtEverySize)
{
    std::vector<juce::Point<int>> sizes { { 880, 658 }, { 1280, 940 } };
    for (const int level : zoom::kLevels)
        sizes.push_back(zoom::editorSize(level));
    auto& panel = kiv::test::Access::panel(*editor);
    const auto& items = panel.items();
    for (const auto size : sizes)
    {
        editor->setSize(size.x, size.y);
        const auto window = editor->getLocalBounds().toFloat();
        for (std::size_t i = 0; i < items.size(); ++i)
        {
            const auto onScreen = panel.toComponent(items[i].bounds) + panel.getPosition().toFloat();
            EXPECT_TRUE(window.contains(onScreen)) << size.toString() << " " << items[i].label;
            const auto popup = panel.toComponent(kiv::ui::knobPopupArea(items[i])) + panel.getPosition().toFloat();
            EXPECT_TRUE(window.contains(popup)) << size.toString() << " popup of " << items[i].label;
            for (std::size_t j = i + 1; j < items.size(); ++j)
                EXPECT_FALSE(items[i].bounds.intersects(items[j].bounds))
                    << items[i].label << " and " << items[j].label;
        }
    }
}
} // namespace
