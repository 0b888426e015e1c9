// Kits: Import kit (button and drops), and what the editor tells about loads.
#include "integration/MainEditor.h"

#include "plugin/KIVStudioProcessor.h"
#include "plugin/KitImportJob.h"

namespace kiv::integration
{
// Whole-kit imports and single-sound imports share this one job, so either kind blocks the other
// until pollImport collects it.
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

// An empty list is turned down here, so filesDropped can rely on a first entry.
bool MainEditor::isInterestedInFileDrag(const juce::StringArray& files) { return ! files.isEmpty(); }

void MainEditor::filesDropped(const juce::StringArray& files, int x, int y)
{
    juce::Array<juce::File> sources;
    for (const auto& path : files)
        sources.add(juce::File(path));
    // On a drum part's key: that part's slot plays the sound, in a copy of the kit.
    const int part = panel.isVisible() ? drumPartKeyAt(x, y) : -1;
    if (part >= 0)
    {
        importSoundForPart(part, sources);
        return;
    }
    // One folder names the kit; loose files take the first file's folder name.
    const auto& first = sources.getReference(0);
    // Only the first item decides the name: dropping Room/kick.wav or the folder Room both give
    // "Room".
    importKit(sources, first.isDirectory() ? first.getFileName() : first.getParentDirectory().getFileName());
}

void MainEditor::importKit(const juce::Array<juce::File>& sources, const juce::String& kitName)
{
    if (importing() || sources.isEmpty())
        return;
    importKitButton.setEnabled(false);
    importedKits.createDirectory();
    // Sources, target root and name are copied into the function, because the job goes on after
    // this call has returned.
    importJob =
        std::make_unique<plugin::KitImportJob>([sources, root = importedKits, kitName](const std::atomic<bool>* cancel)
                                               { return plugin::importKit(sources, root, kitName, cancel); });
}

void MainEditor::pollImport()
{
    if (importJob == nullptr || ! importJob->isDone())
        return;
    const auto result = importJob->wait();
    importJob.reset();
    importKitButton.setEnabled(true);
    // A failed import loads nothing, so the drum folder in use stays as it was.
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
        // The sequence number moves on even when there is no prompt to show the notice, so the
        // next call asks only for later ones.
        seenLoadNotice = notice.sequence;
        if (prompts.notify)
            prompts.notify(notice.title, notice.message, notice.ok);
    }
}

int MainEditor::drumPartKeyAt(int x, int y) const
{
    // The drop point is relative to the editor. Taking off the panel's corner (x 120 with the
    // panel at 20 gives 100) makes it relative to the panel component, and toPanel then converts
    // it for hit.
    const auto at =
        panel.toPanel(juce::Point<float>(static_cast<float>(x - panel.getX()), static_cast<float>(y - panel.getY())));
    const int index = panel.hit(at);
    if (index < 0)
        return -1;
    const auto& item = panel.items()[static_cast<std::size_t>(index)];
    // Only drum part keys 0 to 8 count. Anything else gives -1, which makes filesDropped import a
    // whole kit instead.
    return item.control == ui::Control::DrumPart && item.index >= 0 && item.index < 9 ? item.index : -1;
}

void MainEditor::importSoundForPart(int part, const juce::Array<juce::File>& sources)
{
    if (importing() || sources.isEmpty())
        return;
    // Slot and base folder are read now and fixed for the job, so changing the part's sample or
    // the kit during the import does not redirect it.
    const int slot = processor.settings.sample[static_cast<std::size_t>(part)].load();
    const juce::File basis(processor.drumLoadReport().playingFolder);
    importKitButton.setEnabled(false);
    importedKits.createDirectory();
    importJob = std::make_unique<plugin::KitImportJob>(
        [basis, slot, sources, root = importedKits](const std::atomic<bool>* cancel)
        { return plugin::importIntoKit(basis, slot, sources, root, cancel); });
}
} // namespace kiv::integration
