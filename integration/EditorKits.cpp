// Kits: Import kit (button and drops), and what the editor tells about loads.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"
#include "plugin/KitImportJob.h"

namespace kiv::integration
{
bool MainEditor::importing() const { return importJob != nullptr; }

void MainEditor::chooseKitToImport()
{
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.chooseFolder("Choose a folder of drum sounds to import",
                         [self](const juce::File& folder)
                         {
                             if (self != nullptr && folder.isDirectory())
                                 self->importKit({ folder }, folder.getFileName());
                         });
}

bool MainEditor::isInterestedInFileDrag(const juce::StringArray& files) { return ! files.isEmpty(); }

void MainEditor::filesDropped(const juce::StringArray& files, int, int)
{
    juce::Array<juce::File> sources;
    for (const auto& path : files)
        sources.add(juce::File(path));
    // One folder names the kit; loose files take the first file's folder name.
    const auto& first = sources.getReference(0);
    importKit(sources, first.isDirectory() ? first.getFileName() : first.getParentDirectory().getFileName());
}

void MainEditor::importKit(const juce::Array<juce::File>& sources, const juce::String& kitName)
{
    if (importing() || sources.isEmpty())
        return;
    importKitButton.setEnabled(false);
    importedKits.createDirectory();
    importJob = std::make_unique<plugin::KitImportJob>(sources, importedKits, kitName);
}

void MainEditor::pollImport()
{
    if (importJob == nullptr || ! importJob->isDone())
        return;
    const auto result = importJob->wait();
    importJob.reset();
    importKitButton.setEnabled(true);
    if (result.ok)
        processor.loadDrumFolder(result.kitFolder.getFullPathName());
    if (prompts.notify)
        prompts.notify("Import kit", result.message, result.ok);
}

void MainEditor::showLoadNotices()
{
    processor.followLoadReports();
    for (const auto& notice : processor.loadNoticesAfter(seenLoadNotice))
    {
        seenLoadNotice = notice.sequence;
        if (prompts.notify)
            prompts.notify(notice.title, notice.message, notice.ok);
    }
}
} // namespace kiv::integration
