// The editor's zoom: sizes per level, fitting the screen the window is on,
// Ctrl + plus / minus and the Options menu's choice, kept with the project.
#include "integration/EditorZoom.h"

#include "integration/MainEditor.h"
#include "plugin/KIVStudioProcessor.h"
#include "state/StateDocument.h"

#include <algorithm>

namespace kiv::integration
{
namespace zoom
{
namespace
{
constexpr int kPanelWidth = 1280;
constexpr int kPanelHeight = 900;
// The smallest size the window can be dragged to, below the 960 x 715 of the 75 % level. applyZoom
// repeats both numbers, so change them together.
constexpr int kMinWidth = 880;
constexpr int kMinHeight = 658;
constexpr int kMaxWidth = 2560; // 200 %
constexpr int kMaxHeight = 1840;

bool fits(int percent, juce::Rectangle<int> area)
{
    const auto size = editorSize(percent);
    return size.x + kFrameWidth <= area.getWidth() && size.y + kFrameHeight <= area.getHeight();
}
} // namespace

juce::Point<int> editorSize(int percent)
{
    // The panel gets exactly the zoom's scale; 100 % keeps the 1280 x 940 window.
    const double z = percent / 100.0;
    // The 40 pixels of top bar are added unscaled: 150 % gives 1920 x 1390.
    return { juce::roundToInt(kPanelWidth * z), juce::roundToInt(kPanelHeight * z) + 40 };
}

int largestFitting(juce::Rectangle<int> area)
{
    // Relies on the levels being in ascending order: the last one that fits is the largest. An
    // area of 1920 x 1040 gives 100, because 125 % needs 1165 + 48 = 1213 pixels of height.
    int best = kLevels.front();
    for (const int level : kLevels)
        if (fits(level, area))
            best = level;
    return best;
}

int toOpen(int remembered, juce::Rectangle<int> area)
{
    const bool known = state::isEditorZoom(remembered);
    if (area.isEmpty())
        return known ? remembered : kDefault;
    const int fitting = largestFitting(area);
    return known ? std::min(remembered, fitting) : fitting;
}

int step(int percent, int direction)
{
    const auto at = std::find(kLevels.begin(), kLevels.end(), percent);
    // A percentage that is not in the list counts as 100 % (index 1), so stepping up from it gives
    // 125.
    int index = at == kLevels.end() ? 1 : static_cast<int>(at - kLevels.begin());
    index = std::clamp(index + (direction > 0 ? 1 : direction < 0 ? -1 : 0), 0, static_cast<int>(kLevels.size()) - 1);
    return kLevels[static_cast<std::size_t>(index)];
}

juce::Point<int> largestOnScreen(juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return { kMaxWidth, kMaxHeight };
    // The minimum wins over the screen: an area 700 pixels high leaves 652, which is raised to
    // 658. This also keeps the upper resize limits from falling below the lower ones.
    return { std::clamp(area.getWidth() - kFrameWidth, kMinWidth, kMaxWidth),
             std::clamp(area.getHeight() - kFrameHeight, kMinHeight, kMaxHeight) };
}
} // namespace zoom

juce::Rectangle<int> MainEditor::screenArea() const
{
    const auto& displays = juce::Desktop::getInstance().getDisplays();
    const juce::Displays::Display* display = nullptr;
    if (getPeer() != nullptr)
        display = displays.getDisplayForRect(getScreenBounds());
    if (display == nullptr)
        display = displays.getPrimaryDisplay();
    return display == nullptr ? juce::Rectangle<int>() : display->userArea;
}

void MainEditor::applyZoom(int percent, juce::Rectangle<int> area)
{
    zoomPercent = percent;
    const auto largest = zoom::largestOnScreen(area);
    setResizeLimits(880, 658, largest.x, largest.y);
    const auto size = zoom::editorSize(percent);
    setSize(std::min(size.x, largest.x), std::min(size.y, largest.y));
}

void MainEditor::setZoom(int percent)
{
    if (! state::isEditorZoom(percent))
        return;
    // Chosen by the user: kept with the project, and still never off the screen.
    processor.editorZoom = percent;
    // The choice is stored as made, not as shown: 200 on a screen that fits 100 is saved as 200
    // and applied as 100, so a larger screen can still honour it later.
    const auto area = screenArea();
    applyZoom(area.isEmpty() ? percent : std::min(percent, zoom::largestFitting(area)), area);
}

void MainEditor::fitWindowToScreen()
{
    if (fittedToScreen || getPeer() == nullptr)
        return;
    // Set only once a peer exists, so a call that comes too early does not use up the one fit.
    fittedToScreen = true;
    // Now the screen the window opened on is known.
    const auto area = screenArea();
    applyZoom(zoom::toOpen(processor.editorZoom.load(), area), area);
}

bool MainEditor::handleZoomKey(const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! (mods.isCtrlDown() || mods.isCommandDown()))
        return false;
    const int code = key.getKeyCode();
    const auto c = key.getTextCharacter();
    // Character and key code are both tested, since with Ctrl held the character may be a control
    // code or missing. '=' counts because it shares the plus key on many layouts.
    if (c == '+' || c == '=' || code == '+' || code == '=' || code == juce::KeyPress::numberPadAdd)
    {
        setZoom(zoom::step(zoomPercent, 1));
        return true;
    }
    if (c == '-' || code == '-' || code == juce::KeyPress::numberPadSubtract)
    {
        setZoom(zoom::step(zoomPercent, -1));
        return true;
    }
    return false;
}
} // namespace kiv::integration
