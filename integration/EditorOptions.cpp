// The top bar's Options menu: the zoom and About, which carries the artwork credit.
#include "integration/EditorZoom.h"
#include "integration/MainEditor.h"
#include "plugin/KIVStudioProcessor.h"

namespace kiv::integration
{
namespace
{
// Separate ranges let one callback tell the submenus apart: zoom 125 becomes id 1125 and a tail of
// 4 seconds becomes 2004. Zoom percentages must stay below 1000, or they would run into the tail's
// range. No item uses id 0, which JUCE returns when a menu is dismissed.
constexpr int kZoomItemBase = 1000; // item id = base + percent
constexpr int kAboutItem = 1;
constexpr int kTailItemBase = 2000; // item id = base + seconds (0: automatic)
} // namespace

void MainEditor::showOptionsMenu()
{
    juce::PopupMenu zoomMenu;
    for (const int level : zoom::kLevels)
        zoomMenu.addItem(kZoomItemBase + level, juce::String(level) + " %", true, level == zoomPercent);
    // Also in the bar when it is wide enough.
    juce::PopupMenu tailMenu;
    const int tail = processor.settings.exportTailSeconds.load();
    for (const int seconds : { 0, 2, 4, 8 })
        tailMenu.addItem(kTailItemBase + seconds, seconds == 0 ? "Auto" : juce::String(seconds) + " s", true,
                         seconds == tail);
    juce::PopupMenu menu;
    menu.addSubMenu("Zoom (Ctrl + plus / minus)", zoomMenu);
    menu.addSubMenu("Export tail", tailMenu);
    menu.addSeparator();
    menu.addItem(kAboutItem, "About KIV Studio...");

    // The menu answers after this method has returned, and the editor may be gone by then; the
    // safe pointer turns null in that case.
    const juce::Component::SafePointer<MainEditor> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&optionsButton),
                       [self](int chosen)
                       {
                           if (self == nullptr)
                               return;
                           // The highest base is tested first, since 2004 would also pass the zoom
                           // test and ask for 1004 %. A dismissed menu gives 0 and matches none of
                           // the three.
                           if (chosen >= kTailItemBase)
                               self->processor.settings.exportTailSeconds = chosen - kTailItemBase;
                           else if (chosen > kZoomItemBase)
                               self->setZoom(chosen - kZoomItemBase);
                           else if (chosen == kAboutItem)
                               self->showAbout();
                           // Also reached after a dismissal, so the page gets the keyboard back
                           // either way.
                           self->requestPageFocus();
                       });
}

void MainEditor::showAbout()
{
    prompts.notify("About KIV Studio",
                   "KIV Studio 0.2.0 by Brindle Audio\n\n"
                   "Panel artwork: KIV Studio (GPL-3.0), drawn by the program's own code.\n"
                   "https://www.gnu.org/licenses/gpl-3.0.html",
                   true);
}
} // namespace kiv::integration
