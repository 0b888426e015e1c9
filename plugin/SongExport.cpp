// Song export: the capture taken from the live instrument on the message
// thread, and the render of that capture with private offline processors.
#include "plugin/BankCache.h"
#include "plugin/ExportCapture.h"
#include "plugin/ExportTail.h"
#include "plugin/KIVStudioProcessor.h"
#include "plugin/OfflineEngine.h"
#include "plugin/SongExportJob.h"
#include "song/Timeline.h"
#include "state/StateDocument.h"

#include <cmath>

// The banks arrive already loaded and are handed on as shared pointers, so no sample data is
// copied here. The folder names are not touched, so a later capture still records whatever folder
// and synthPcmFolder hold.
void KIVStudioProcessor::adoptSampleBanks(std::shared_ptr<const kiv::drum::Bank> drum,
                                          std::shared_ptr<const kiv::synth::PcmBank> pcm)
{
    workers.publishDrumBank(std::move(drum));
    workers.publishPcmBank(std::move(pcm));
}

kiv::plugin::ExportCapture KIVStudioProcessor::captureExport()
{
    kiv::plugin::ExportCapture capture;
    auto state = std::make_shared<juce::MemoryBlock>();
    getStateInformation(*state);
    capture.state = std::move(state);

    capture.song = copySongs().edit;
    capture.timeline = kiv::song::buildTimeline(capture.song, songCatalogue());
    {
        const juce::ScopedLock lock(songLock);
        capture.drumFolder = folder;
        capture.pcmFolder = synthPcmFolder;
    }
    for (int i = 0; i < kiv::core::kEffects; ++i)
        capture.effects[static_cast<std::size_t>(i)] = settings.effectSettings(i);
    capture.chain12 = settings.chain12.load();
    capture.chain23 = settings.chain23.load();
    capture.currentPattern = copyCurrentPatternNumber();
    return capture;
}

// Captures and renders on the calling thread, returning only when the render has ended. No cancel
// flag or progress counter is set here; SongExportJob supplies those for a render in the
// background.
kiv::song::RenderResult KIVStudioProcessor::renderSongToDirectory(const juce::File& outputFolder, bool stems,
                                                                  int tailSeconds)
{
    try
    {
        const auto capture = captureExport();
        kiv::plugin::ExportSettings exportSettings;
        exportSettings.stems = stems;
        exportSettings.tailSeconds = tailSeconds;
        // The files are independent renders: all cores, with the same bytes as one.
        exportSettings.jobs = kiv::plugin::SongExportJob::defaultJobs();
        return kiv::plugin::renderCapturedSong(capture, outputFolder, exportSettings);
    }
    catch (const std::exception&)
    {
        // renderCapturedSong turns its own exceptions into a result, so this mainly serves a
        // capture that throws.
        return { false, "Engine could not prepare", 0, 0 };
    }
}

namespace kiv::plugin
{
song::RenderResult renderCapturedSong(const ExportCapture& capture, const juce::File& folder,
                                      const ExportSettings& settings)
{
    try
    {
        // Loaded through the process-wide caches: banks are immutable and
        // shared-owned, so when the folder is unchanged the export plays the
        // very bank the live instrument holds instead of decoding it again.
        std::shared_ptr<const drum::Bank> drumBank;
        if (capture.drumFolder.isNotEmpty())
            drumBank = drumBankCache().load(std::filesystem::path(capture.drumFolder.toStdString()));
        if (drumBank == nullptr)
            drumBank = std::make_shared<const drum::Bank>();
        std::shared_ptr<const synth::PcmBank> pcmBank;
        if (capture.pcmFolder.isNotEmpty())
            pcmBank = pcmBankCache().load(std::filesystem::path(capture.pcmFolder.toStdString()));

        const auto tail = exportTail(capture, *drumBank, settings.tailSeconds);
        if (! tail.ok)
            return { false, tail.message, 0, 0 };

        std::shared_ptr<const drum::Bank> sharedDrums = std::move(drumBank);
        const auto state = capture.state;
        const song::RenderEngineFactory factory = [state, sharedDrums, pcmBank]
        { return std::make_unique<KIVOfflineEngine>(state, sharedDrums, pcmBank); };
        const bool fixed = settings.tailSeconds > 0.0;
        song::RenderOptions options { settings.sampleRate, settings.bitsPerSample, kExportBlockSize, settings.stems,
                                      tail.seconds };
        // The automatic tail is the longest the effects and voices may need;
        // the files end once the sound has died away within it.
        options.measuredTail = ! fixed;
        song::RenderControl control;
        control.jobs = settings.jobs;
        control.cancel = settings.cancel;
        control.framesDone = settings.framesDone;
        control.framesTotal = settings.framesTotal;
        auto result = song::renderWavs(capture.song, capture.timeline, folder.getFullPathName().toStdString(), options,
                                       factory, control);

        // Only a tail that was still sounding when the file ended is worth a word.
        if (fixed && result.ok && tail.automatic > tail.seconds && result.soundAtEnd)
            result.message = "Rendered; selected tail may truncate modeled decay (about "
                             + std::to_string(static_cast<long long>(std::ceil(tail.automatic))) + " s needed)";
        return result;
    }
    catch (const std::exception&)
    {
        return { false, "Engine could not prepare", 0, 0 };
    }
}

bool captureFromState(const void* data, std::size_t size, int songSlot, ExportCapture& capture)
{
    // The state calls below take an int size, so a larger block is refused before the cast could
    // change its value.
    if (data == nullptr || size == 0 || size > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    {
        // This decode is only a test: setStateInformation returns nothing, so a document that
        // cannot be read has to be caught here.
        state::RestoredState check;
        if (! state::readStateDocument(data, static_cast<int>(size), check))
            return false;
    }
    KIVStudioProcessor processor(KIVStudioProcessor::Role::Offline);
    processor.setStateInformation(data, static_cast<int>(size));
    if (songSlot >= 0)
    {
        // A negative slot keeps the song the state already selects. The selection is made on a
        // copy and must be put back, since captureExport reads the processor's own bank.
        auto bank = processor.copySongs();
        if (! bank.select(songSlot))
            return false;
        processor.replaceSongs(std::move(bank));
    }
    capture = processor.captureExport();
    return capture.state != nullptr && capture.state->getSize() > 0;
}
} // namespace kiv::plugin
