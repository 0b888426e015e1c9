/*
 * Loads sample folders on two threads and hands the finished banks to the audio thread. A request
 * stores its path and raises a generation under the worker's mutex; the worker takes both, decodes
 * without that lock, and drops the result if the generation has moved on. A usable bank is
 * published first, then its folder and report are recorded, and last the generation is settled,
 * which releases an offline render waiting for it. Separate mutexes guard the requests, each
 * published bank, and the reports and names.
 */
#include "plugin/SampleWorkers.h"

#include "plugin/BankCache.h"

#include <chrono>

namespace kiv::plugin
{
// The counter is kept by reference and must outlive this object. These first empty banks do not go
// through publishDrumBank or publishPcmBank, so the name lists stay null and the loaded and
// publication counts stay 0 until a real bank arrives.
SampleWorkers::SampleWorkers(const std::atomic<int>& blocks) : activeBlocks(blocks)
{
    // Empty banks are published up front so the audio thread never sees null.
    drum.publish(std::make_shared<const drum::Bank>(), activeBlocks);
    pcm.publish(std::make_shared<const synth::PcmBank>(), activeBlocks);
}

SampleWorkers::~SampleWorkers() { stop(); }

void SampleWorkers::start(MidiRollHooks hooks)
{
    // The hooks must be in place before the threads start, because the drum worker reads them
    // without a lock of its own for them.
    rollHooks = hooks;
    sampleWorker = std::thread([this] { sampleWorkerLoop(); });
    pcmWorker = std::thread([this] { pcmWorkerLoop(); });
}

// Can be called again, as the destructor does after an explicit stop: the joinable checks skip
// threads already joined.
void SampleWorkers::stop()
{
    {
        // The flag is set under the mutex so that a worker about to sleep cannot miss it. Raising
        // the generation makes a load in progress out of date, so it is not published.
        const std::lock_guard<std::mutex> lock(sampleMutex);
        sampleWorkerStop = true;
        drumGeneration.fetch_add(1);
    }
    sampleCondition.notify_all();
    if (sampleWorker.joinable())
        sampleWorker.join();

    {
        const std::lock_guard<std::mutex> lock(pcmMutex);
        pcmWorkerStop = true;
        pcmGeneration.fetch_add(1);
    }
    pcmCondition.notify_all();
    if (pcmWorker.joinable())
        pcmWorker.join();
}

void SampleWorkers::loadDrumFolder(const juce::String& path)
{
    {
        // Path, flag and generation change together, so the worker never pairs one request's path
        // with another's number. Two quick requests that take the generation from 4 to 6 leave
        // only the second path, loaded once as generation 6.
        const std::lock_guard<std::mutex> lock(sampleMutex);
        drumRequestPath = path;
        drumLoadRequested = true;
        drumGeneration.fetch_add(1);
    }
    sampleCondition.notify_all();
}

void SampleWorkers::loadPcmFolder(const juce::String& path)
{
    {
        const std::lock_guard<std::mutex> lock(pcmMutex);
        pcmRequestPath = path;
        pcmLoadRequested = true;
        pcmGeneration.fetch_add(1);
    }
    pcmCondition.notify_all();
}

void SampleWorkers::sampleWorkerLoop()
{
    for (;;)
    {
        juce::String path;
        std::uint64_t generation = 0;
        bool load = false;
        {
            std::unique_lock<std::mutex> lock(sampleMutex);
            const auto wanted = [this]
            {
                return sampleWorkerStop || drumLoadRequested
                       || (rollHooks.pending != nullptr && rollHooks.pending(rollHooks.context));
            };
            // The audio thread leaves MIDI roll edits without waking us; the
            // 20 ms timeout is what notices them.
            sampleCondition.wait_for(lock, std::chrono::milliseconds(20), wanted);
            if (sampleWorkerStop)
                return;
            // Woken by the timeout with nothing to do.
            if (! wanted())
                continue;
            // The request is taken and cleared under the lock but decoded after it is released, so
            // a new request can be left while a long load runs.
            if (drumLoadRequested)
            {
                path = drumRequestPath;
                generation = drumGeneration.load();
                drumLoadRequested = false;
                load = true;
            }
        }
        if (load)
        {
            decodeAndPublish(path, generation);
            // Settled even when the load failed or was dropped; otherwise an offline render would
            // wait for it until its time limit.
            settle(drumSettled, generation);
        }
        // Runs after a load as well as after a plain wake-up, with sampleMutex released. MIDI roll
        // edits that arrive during a load wait until it ends, since the same thread does both.
        if (rollHooks.apply != nullptr)
            rollHooks.apply(rollHooks.context);
    }
}

void SampleWorkers::decodeAndPublish(const juce::String& path, std::uint64_t generation)
{
    try
    {
        // Instances on the same unchanged folder share one decoded bank.
        auto bank = drumBankCache().load(std::filesystem::path(path.toStdString()));
        // Also true after stop(), which raises the generation. Leaving here writes no report, so
        // the last one stays.
        if (drumGeneration.load() != generation || bank == nullptr)
            return; // a newer request will publish its own bank

        auto report = describeDrumLoad(path, *bank);
        if (! report.kept)
        {
            publishDrumBank(std::move(bank));
            // Locked only after publishDrumBank, which takes the same mutex, and released at the
            // end of this block because finishReport takes it again. A std::mutex must not be
            // locked twice by one thread.
            const std::lock_guard<std::mutex> lock(reportMutex);
            playingDrumFolder = path;
        }
        // Reached for a kept load too, so the editor learns why nothing changed. The playing
        // folder must be set by now, as finishReport copies it.
        finishReport(std::move(report), true);
    }
    catch (const std::exception&)
    {
        // Out of memory while loading: the published bank stays as it was.
    }
}

void SampleWorkers::pcmWorkerLoop()
{
    for (;;)
    {
        juce::String path;
        std::uint64_t generation = 0;
        {
            std::unique_lock<std::mutex> lock(pcmMutex);
            // No timeout here: this worker has no MIDI edits to look for, so it sleeps until a
            // request or stop() wakes it.
            pcmCondition.wait(lock, [this] { return pcmWorkerStop || pcmLoadRequested; });
            // Stop is checked first, so a request still waiting at that point is not loaded.
            if (pcmWorkerStop)
                return;
            path = pcmRequestPath;
            generation = pcmGeneration.load();
            pcmLoadRequested = false;
        }

        loadPcm(path, generation);
        settle(pcmSettled, generation);
    }
}

void SampleWorkers::loadPcm(const juce::String& path, std::uint64_t generation)
{
    try
    {
        // The bank keeps its load messages, so one shared from the cache
        // still tells what was refused.
        auto bank = pcmBankCache().load(std::filesystem::path(path.toStdString()));
        // The same test as for drums, against the PCM generation, so a drum request never cancels
        // a PCM load.
        if (pcmGeneration.load() != generation || bank == nullptr)
            return;
        auto report = describePcmLoad(path, *bank);
        if (! report.kept)
        {
            publishPcmBank(std::move(bank));
            const std::lock_guard<std::mutex> lock(reportMutex);
            playingPcmFolder = path;
        }
        finishReport(std::move(report), false);
    }
    catch (const std::exception&)
    {
        // As for drums: a failed load leaves the published bank in place.
    }
}

void SampleWorkers::finishReport(SampleLoadReport report, bool drumKind)
{
    const std::lock_guard<std::mutex> lock(reportMutex);
    // Drum and PCM reports share one count, so sequences are unique across both kinds, and a
    // kind's own numbers can skip: drum 1, PCM 2, drum 3.
    report.sequence = ++reportSequence;
    // After a load that was kept out this still names the older folder: asking for an empty B
    // while A plays gives folder B and playingFolder A.
    report.playingFolder = drumKind ? playingDrumFolder : playingPcmFolder;
    (drumKind ? lastDrumReport : lastPcmReport) = std::move(report);
}

SampleLoadReport SampleWorkers::drumReport() const
{
    const std::lock_guard<std::mutex> lock(reportMutex);
    return lastDrumReport;
}

SampleLoadReport SampleWorkers::pcmReport() const
{
    const std::lock_guard<std::mutex> lock(reportMutex);
    return lastPcmReport;
}

// Numbers count from 1, so number 1 reads entry 0. Zero, negative numbers, numbers past the end
// and a list not yet published all give an empty string.
std::string SampleWorkers::nameIn(const std::shared_ptr<const NameList>& names, int number)
{
    if (names == nullptr || number < 1 || static_cast<std::size_t>(number) > names->size())
        return {};
    return (*names)[static_cast<std::size_t>(number - 1)];
}

std::string SampleWorkers::drumSlotName(int slot) const
{
    // This pointer keeps the list alive after the lock is released, even if a new bank replaces it
    // before the name is copied.
    std::shared_ptr<const NameList> names;
    {
        const std::lock_guard<std::mutex> lock(reportMutex);
        names = drumNames;
    }
    return nameIn(names, slot);
}

std::string SampleWorkers::pcmWaveName(int wave) const
{
    std::shared_ptr<const NameList> names;
    {
        const std::lock_guard<std::mutex> lock(reportMutex);
        names = pcmNames;
    }
    return nameIn(names, wave);
}

std::shared_ptr<const drum::Bank> SampleWorkers::sharedDrumBank() const
{
    // publishDrumBank holds the same lock, so the pointer is not read while it is being replaced.
    const std::lock_guard<std::mutex> lock(drumPublishMutex);
    return drum.shared();
}

std::shared_ptr<const synth::PcmBank> SampleWorkers::sharedPcmBank() const
{
    const std::lock_guard<std::mutex> lock(pcmPublishMutex);
    return pcm.shared();
}

void SampleWorkers::publishDrumBank(std::shared_ptr<const drum::Bank> bank)
{
    if (bank == nullptr)
        return;
    // The count and names are read before the bank is moved into the published copy, which leaves
    // `bank` null.
    const int count = bank->loadedCount();
    auto names = std::make_shared<const NameList>(bank->names.begin(), bank->names.end());
    {
        // A reload that finds the bank unchanged (the cache hands back the
        // same one) leaves the published copy alone: a new one would stop
        // every sounding voice.
        const std::lock_guard<std::mutex> lock(drumPublishMutex);
        if (drum.shared() != bank)
            drum.publish(std::move(bank), activeBlocks);
    }
    {
        const std::lock_guard<std::mutex> lock(reportMutex);
        drumNames = std::move(names);
    }
    drumLoadedCount = count;
    // Raised last, so whoever sees it go up finds the bank, the names and the loaded count already
    // in place.
    drumPublications.fetch_add(1);
}

void SampleWorkers::publishPcmBank(std::shared_ptr<const synth::PcmBank> bank)
{
    if (bank == nullptr)
        return;
    // Counts waves with at least one zone, the same test as in describePcmLoad, and before the
    // bank is moved away.
    int waves = 0;
    for (int w = 1; w <= synth::PcmBank::waveCount; ++w)
        if (! bank->zones(w).empty())
            ++waves;
    auto names = std::make_shared<const NameList>(bank->names.begin(), bank->names.end());
    {
        const std::lock_guard<std::mutex> lock(pcmPublishMutex);
        if (pcm.shared() != bank)
            pcm.publish(std::move(bank), activeBlocks);
    }
    {
        const std::lock_guard<std::mutex> lock(reportMutex);
        pcmNames = std::move(names);
    }
    pcmLoadedCount = waves;
    pcmPublications.fetch_add(1);
}

// Takes the publish locks one after the other, never both at once, so freeing cannot overlap a
// publication of the same kind and holds up the other kind as little as possible.
void SampleWorkers::freeRetiredBanks(const std::atomic<int>& blocks)
{
    {
        const std::lock_guard<std::mutex> lock(drumPublishMutex);
        drum.freeRetiredIfQuiet(blocks);
    }
    {
        const std::lock_guard<std::mutex> lock(pcmPublishMutex);
        pcm.freeRetiredIfQuiet(blocks);
    }
}
} // namespace kiv::plugin
