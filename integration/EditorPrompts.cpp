/*
 * Binds the four prompt functions to JUCE dialogs that return at once and answer through
 * callbacks. Both choosers share one slot, so opening either destroys the FileChooser before it.
 * Folder and file results are filtered, so a cancelled chooser calls nothing, while confirm
 * answers for Cancel as well.
 */
#include "integration/EditorPrompts.h"

namespace kiv::integration
{
void EditorPrompts::useSystemDialogs()
{
    // The chooser lives as long as the prompts (the editor): when the editor
    // closes, its dialog goes with it and never answers.
    auto slot = chooser;
    chooseFolder = [slot](const juce::String& title, FileAnswer chosen)
    {
        *slot = std::make_unique<juce::FileChooser>(title);
        const int flags = juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories;
        (*slot)->launchAsync(flags,
                             [chosen = std::move(chosen)](const juce::FileChooser& fc)
                             {
                                 // Cancelling yields an empty File, which is no directory, so
                                 // chosen is not called.
                                 const auto result = fc.getResult();
                                 if (result.isDirectory())
                                     chosen(result);
                             });
    };
    chooseSaveFile = [slot](const juce::String& title, const juce::String& patterns, FileAnswer chosen)
    {
        *slot = std::make_unique<juce::FileChooser>(title, juce::File(), patterns);
        const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles;
        (*slot)->launchAsync(flags,
                             [chosen = std::move(chosen)](const juce::FileChooser& fc)
                             {
                                 // A save target need not exist yet, so only an empty result or a
                                 // directory is rejected.
                                 const auto result = fc.getResult();
                                 if (result != juce::File() && ! result.isDirectory())
                                     chosen(result);
                             });
    };
    confirm = [](const juce::String& title, const juce::String& question, std::function<void(bool)> answer)
    {
        // The callback makes the box asynchronous; JUCE passes it 0 for Cancel and 1 for OK, so
        // the test gives false or true.
        juce::AlertWindow::showOkCancelBox(
            juce::MessageBoxIconType::QuestionIcon, title, question, {}, {}, nullptr,
            juce::ModalCallbackFunction::create([answer = std::move(answer)](int result) { answer(result != 0); }));
    };
    notify = [](const juce::String& title, const juce::String& message, bool ok)
    {
        juce::AlertWindow::showMessageBoxAsync(
            ok ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::WarningIcon, title, message);
    };
}
} // namespace kiv::integration
