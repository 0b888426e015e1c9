/*
 * Fills the prompt functions with JUCE's asynchronous file choosers and alert windows. A call
 * returns at once; when the dialog closes, its callback first runs the dialog-closed hook and then
 * hands on the answer. A cancelled chooser runs the hook but gives no answer, while a cancelled
 * question answers false. The callbacks share ownership of the hook, so they can run after the
 * prompts object is gone.
 */
#include "integration/EditorPrompts.h"

namespace kiv::integration
{
void EditorPrompts::useSystemDialogs()
{
    // The chooser lives as long as the prompts (the editor): when the editor
    // closes, its dialog goes with it and never answers.
    auto slot = chooser;
    // Copies the shared pointer, not the function in it: a hook set or cleared after this call
    // still takes effect, even for a dialog that is already open.
    auto hook = closedHook;
    const auto closed = [hook]
    {
        if (*hook)
            (*hook)();
    };
    chooseFolder = [slot, closed](const juce::String& title, FileAnswer chosen)
    {
        *slot = std::make_unique<juce::FileChooser>(title);
        const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        (*slot)->launchAsync(flags,
                             [chosen = std::move(chosen), closed](const juce::FileChooser& fc)
                             {
                                 // Copied out before the hook runs, because a hook that opened
                                 // another chooser would destroy the one fc refers to.
                                 const auto result = fc.getResult();
                                 closed();
                                 if (result.isDirectory())
                                     chosen(result);
                             });
    };
    chooseSaveFile = [slot, closed](const juce::String& title, const juce::String& patterns, FileAnswer chosen)
    {
        *slot = std::make_unique<juce::FileChooser>(title, juce::File(), patterns);
        const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
        (*slot)->launchAsync(flags,
                             [chosen = std::move(chosen), closed](const juce::FileChooser& fc)
                             {
                                 const auto result = fc.getResult();
                                 closed();
                                 // The file need not exist yet, so only an empty result
                                 // (cancelled) and an existing directory are turned down.
                                 if (result != juce::File() && ! result.isDirectory())
                                     chosen(result);
                             });
    };
    confirm = [closed](const juce::String& title, const juce::String& question, std::function<void(bool)> answer)
    {
        juce::AlertWindow::showOkCancelBox(juce::MessageBoxIconType::QuestionIcon, title, question, {}, {}, nullptr,
                                           juce::ModalCallbackFunction::create(
                                               [answer = std::move(answer), closed](int result)
                                               {
                                                   closed();
                                                   // JUCE passes 1 for OK and 0 for Cancel.
                                                   answer(result != 0);
                                               }));
    };
    notify = [closed](const juce::String& title, const juce::String& message, bool ok)
    {
        juce::AlertWindow::showMessageBoxAsync(
            ok ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon, title, message, {},
            nullptr, juce::ModalCallbackFunction::create([closed](int) { closed(); }));
    };
}
} // namespace kiv::integration
