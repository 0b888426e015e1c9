#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace kiv::integration
{
// The editor's dialogs: asynchronous file choosers and alerts. Each answer
// arrives later on the message thread (or never, when the dialog is closed
// without a choice). Tests swap the functions for ones that answer at once.
struct EditorPrompts
{
    using FileAnswer = std::function<void(const juce::File&)>;

    // A folder to open; called only when a directory was chosen.
    std::function<void(const juce::String& title, FileAnswer chosen)> chooseFolder;
    // A file to save to, with a wildcard pattern such as "*.mid"; called only
    // when a file was chosen.
    std::function<void(const juce::String& title, const juce::String& patterns, FileAnswer chosen)> chooseSaveFile;
    // An OK / Cancel question; the answer is true for OK.
    std::function<void(const juce::String& title, const juce::String& question, std::function<void(bool)> answer)>
        confirm;
    // A message with the information icon when ok, else the warning icon.
    std::function<void(const juce::String& title, const juce::String& message, bool ok)> notify;

    // Installs JUCE's asynchronous choosers and alert windows.
    void useSystemDialogs();

    // Runs once each system dialog has closed, whatever its answer (the
    // editor gives the keyboard back to its page). Cleared when the editor goes.
    void setOnDialogClosed(std::function<void()> f) { *closedHook = std::move(f); }
    void dialogClosed() const
    {
        if (*closedHook)
            (*closedHook)();
    }

private:
    using Hook = std::shared_ptr<std::function<void()>>;
    Hook closedHook = std::make_shared<std::function<void()>>();

    // The chooser in use; a new one replaces the old.
    std::shared_ptr<std::unique_ptr<juce::FileChooser>> chooser =
        std::make_shared<std::unique_ptr<juce::FileChooser>>();
};
} // namespace kiv::integration
