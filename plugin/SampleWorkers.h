#pragma once

#include "drum/Bank.h"
#include "core/Published.h"
#include "plugin/SampleLoadReport.h"
#include "synth/PcmBank.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kiv::plugin
{
// The two threads that load sample folders: one for drum banks, one for synth
// PCM banks. A request names a folder and bumps a generation counter; a load
// is published only when no newer request arrived meanwhile, so quick
// successive requests publish just the last folder. A load that finds nothing
// usable is not published: the bank before keeps playing, and the load's
// report says why. The drum worker also wakes
// every 20 ms to apply roll and swing edits that arrived by MIDI, since those
// change the pattern store under a lock the audio thread may not take.
class SampleWorkers
{
public:
    struct MidiRollHooks
    {
        bool (*pending)(void* context) = nullptr; // any roll or swing edit waiting
        void (*apply)(void* context) = nullptr; // fold them into the store
        void* context = nullptr;
    };

    explicit SampleWorkers(const std::atomic<int>& activeBlocks);
    ~SampleWorkers();

    SampleWorkers(const SampleWorkers&) = delete;
    SampleWorkers& operator=(const SampleWorkers&) = delete;

    void start(MidiRollHooks hooks);
    // Asks both threads to end and joins them; a load in progress finishes
    // first and its result is dropped.
    void stop();

    bool started() const { return sampleWorker.joinable(); }

    void loadDrumFolder(const juce::String& path);
    void loadPcmFolder(const juce::String& path);

    // Waits until every load requested so far has finished (published, found
    // unchanged, failed or been replaced by a newer request), at most `limit`;
    // a request waited out once is not waited for again. For offline renders
    // (SampleLoadWait.cpp): true when nothing is left loading.
    bool waitForPendingLoads(std::chrono::milliseconds limit);

    // Audio thread: the banks to play this block (never null after start()).
    const core::Published<drum::Bank>::Node* drumBank() const { return drum.acquire(); }
    const core::Published<synth::PcmBank>::Node* pcmBank() const { return pcm.acquire(); }

    // Owners besides the audio thread (an export) share the published banks.
    std::shared_ptr<const drum::Bank> sharedDrumBank() const;
    std::shared_ptr<const synth::PcmBank> sharedPcmBank() const;

    // Publishes banks made elsewhere (an export's own loads).
    void publishDrumBank(std::shared_ptr<const drum::Bank> bank);
    void publishPcmBank(std::shared_ptr<const synth::PcmBank> bank);

    void freeRetiredBanks(const std::atomic<int>& blocks);

    // The last finished load of each kind (any thread; copies under a short lock).
    SampleLoadReport drumReport() const;
    SampleLoadReport pcmReport() const;

    // The name of a slot 1..207 or wave 1..76 of the bank that plays, empty when
    // its folder names none. Any thread (the host asks for value text on its own):
    // only a pointer is copied under the lock.
    std::string drumSlotName(int slot) const;
    std::string pcmWaveName(int wave) const;

    std::atomic<int> drumLoadedCount { 0 };
    std::atomic<int> pcmLoadedCount { 0 };
    std::atomic<std::uint64_t> drumGeneration { 0 };
    std::atomic<std::uint64_t> pcmGeneration { 0 };
    // Loads finished so far with their bank in place (a reload that found the
    // very bank already published counts too), for whoever waits on a load.
    std::atomic<std::uint64_t> drumPublications { 0 };
    std::atomic<std::uint64_t> pcmPublications { 0 };

private:
    void sampleWorkerLoop();
    void pcmWorkerLoop();
    void decodeAndPublish(const juce::String& path, std::uint64_t generation);
    void settle(std::atomic<std::uint64_t>& settled, std::uint64_t generation);
    void loadPcm(const juce::String& path, std::uint64_t generation);
    void finishReport(SampleLoadReport report, bool drumKind);
    using NameList = std::vector<std::string>;
    static std::string nameIn(const std::shared_ptr<const NameList>& names, int number);

    const std::atomic<int>& activeBlocks;
    MidiRollHooks rollHooks;

    mutable std::mutex drumPublishMutex;
    core::Published<drum::Bank> drum;
    mutable std::mutex pcmPublishMutex;
    core::Published<synth::PcmBank> pcm;

    // Reports and names, each replaced whole under this lock.
    mutable std::mutex reportMutex;
    SampleLoadReport lastDrumReport;
    SampleLoadReport lastPcmReport;
    std::uint64_t reportSequence = 0;
    juce::String playingDrumFolder;
    juce::String playingPcmFolder;
    std::shared_ptr<const NameList> drumNames;
    std::shared_ptr<const NameList> pcmNames;

    std::mutex sampleMutex;
    std::condition_variable sampleCondition;
    juce::String drumRequestPath;
    bool drumLoadRequested = false;
    bool sampleWorkerStop = false;

    std::mutex pcmMutex;
    std::condition_variable pcmCondition;
    juce::String pcmRequestPath;
    bool pcmLoadRequested = false;
    bool pcmWorkerStop = false;

    // The newest request each worker has finished with, and the requests an
    // offline wait gave up on.
    std::mutex settledMutex;
    std::condition_variable settledCondition;
    std::atomic<std::uint64_t> drumSettled { 0 };
    std::atomic<std::uint64_t> pcmSettled { 0 };
    std::atomic<std::uint64_t> drumAbandoned { 0 };
    std::atomic<std::uint64_t> pcmAbandoned { 0 };

    std::thread sampleWorker;
    std::thread pcmWorker;
};
} // namespace kiv::plugin
