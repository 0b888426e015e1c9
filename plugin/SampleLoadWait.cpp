// An offline render (a host's bounce) must not play banks that are still
// loading: a bounce right after opening a project would otherwise play part of
// the song without its samples. So a non-real-time block first waits for the
// loads asked for so far, within a generous bound, so that a folder that never
// finishes loading cannot hang the host. A real-time block never waits.
#include "plugin/SampleWorkers.h"

namespace kiv::plugin
{
void SampleWorkers::settle(std::atomic<std::uint64_t>& settled, std::uint64_t generation)
{
    {
        const std::lock_guard<std::mutex> lock(settledMutex);
        if (settled.load() < generation)
            settled = generation;
    }
    settledCondition.notify_all();
}

bool SampleWorkers::waitForPendingLoads(std::chrono::milliseconds limit)
{
    const auto drumWanted = drumGeneration.load();
    const auto pcmWanted = pcmGeneration.load();
    const auto done = [&]
    {
        return (drumSettled.load() >= drumWanted || drumAbandoned.load() == drumWanted)
               && (pcmSettled.load() >= pcmWanted || pcmAbandoned.load() == pcmWanted);
    };
    if (done())
        return true;
    std::unique_lock<std::mutex> lock(settledMutex);
    if (settledCondition.wait_for(lock, limit, done))
        return true;
    if (drumSettled.load() < drumWanted)
        drumAbandoned = drumWanted;
    if (pcmSettled.load() < pcmWanted)
        pcmAbandoned = pcmWanted;
    return false;
}
} // namespace kiv::plugin
