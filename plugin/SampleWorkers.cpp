#include "plugin/SampleWorkers.h"

#include "plugin/BankCache.h"

#include <chrono>

namespace kiv::plugin
{
SampleWorkers::SampleWorkers(const std::atomic<int>& blocks) : activeBlocks(blocks)
{
    // Empty banks are published up front so the audio thread never sees null.
    drum.publish(std::make_shared<const drum::Bank>(), activeBlocks);
    pcm.publish(std::make_shared<const synth::PcmBank>(), activeBlocks);
}

SampleWorkers::~SampleWorkers() { stop(); }

void SampleWorkers::start(MidiRollHooks hooks)
{
    rollHooks = hooks;
    sampleWorker = std::thread([this] { sampleWorkerLoop(); });
    pcmWorker = std::thread([this] { pcmWorkerLoop(); });
}

void SampleWorkers::stop()
{
    {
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
            if (! wanted())
                continue;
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
            settle(drumSettled, generation);
        }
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
        if (drumGeneration.load() != generation || bank == nullptr)
            return; // a newer request will publish its own bank

        publishDrumBank(std::move(bank));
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
            pcmCondition.wait(lock, [this] { return pcmWorkerStop || pcmLoadRequested; });
            if (pcmWorkerStop)
                return;
            path = pcmRequestPath;
            generation = pcmGeneration.load();
            pcmLoadRequested = false;
        }

        try
        {
            // The load messages are not shown anywhere, so a shared bank
            // from the cache is all that is needed.
            auto bank = pcmBankCache().load(std::filesystem::path(path.toStdString()));
            if (pcmGeneration.load() == generation && bank != nullptr)
                publishPcmBank(std::move(bank));
        }
        catch (const std::exception&)
        {
            // As for drums: a failed load leaves the published bank in place.
        }
        settle(pcmSettled, generation);
    }
}

std::shared_ptr<const drum::Bank> SampleWorkers::sharedDrumBank() const
{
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
    const int count = bank->loadedCount();
    {
        // A reload that finds the bank unchanged (the cache hands back the
        // same one) leaves the published copy alone: a new one would stop
        // every sounding voice.
        const std::lock_guard<std::mutex> lock(drumPublishMutex);
        if (drum.shared() != bank)
            drum.publish(std::move(bank), activeBlocks);
    }
    drumLoadedCount = count;
    drumPublications.fetch_add(1);
}

void SampleWorkers::publishPcmBank(std::shared_ptr<const synth::PcmBank> bank)
{
    if (bank == nullptr)
        return;
    int waves = 0;
    for (int w = 1; w <= synth::PcmBank::waveCount; ++w)
        if (! bank->zones(w).empty())
            ++waves;
    {
        const std::lock_guard<std::mutex> lock(pcmPublishMutex);
        if (pcm.shared() != bank)
            pcm.publish(std::move(bank), activeBlocks);
    }
    pcmLoadedCount = waves;
    pcmPublications.fetch_add(1);
}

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
