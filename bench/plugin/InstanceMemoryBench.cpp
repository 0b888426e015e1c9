// Many instances in one process on the factory kit: resident memory for 1 and
// 16 instances (they share one decoded bank), and the cost of processing 16
// instances one after another, as a host does.
#include <benchmark/benchmark.h>

#include "plugin/KIVStudioProcessor.h"

#include <malloc.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

std::string factoryKit() { return (std::filesystem::path(KIV_FACTORY_DIR) / "Factory Kit").string(); }

// Resident set size of this process in MiB.
double residentMiB()
{
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

std::vector<std::unique_ptr<KIVStudioProcessor>> instancesOnFactoryKit(int count)
{
    std::vector<std::unique_ptr<KIVStudioProcessor>> instances;
    for (int i = 0; i < count; ++i)
    {
        instances.push_back(std::make_unique<KIVStudioProcessor>());
        instances.back()->loadDrumFolder(factoryKit());
    }
    for (auto& p : instances)
        while (p->drumBankPublications() == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return instances;
}

// Argument: number of instances. resident_MiB is the growth of the process
// while they live; per_instance_MiB divides it by their number.
void BM_ResidentMemoryOnFactoryKit(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    double grown = 0.0;
    int loadedSlots = 0;
    for (auto _ : state)
    {
        malloc_trim(0);
        const double before = residentMiB();
        auto instances = instancesOnFactoryKit(count);
        grown = residentMiB() - before;
        loadedSlots = instances.front()->drumLoadedCount();
        state.PauseTiming();
        instances.clear();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["resident_MiB"] = grown;
    state.counters["per_instance_MiB"] = grown / count;
    state.counters["slots"] = loadedSlots;
}
BENCHMARK(BM_ResidentMemoryOnFactoryKit)->Arg(1)->Arg(16)->Iterations(1)->Unit(benchmark::kMillisecond);

// Argument: number of instances, each playing the default groove on the
// factory kit; one iteration processes one block of every instance in turn.
void BM_InstancesOneAfterAnother(benchmark::State& state)
{
    const int count = static_cast<int>(state.range(0));
    auto instances = instancesOnFactoryKit(count);
    for (auto& p : instances)
    {
        p->prepareToPlay(kRate, kBlock);
        p->status.running = true;
    }
    juce::AudioBuffer<float> buffer(2, kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        for (auto& p : instances)
        {
            buffer.clear();
            midi.clear();
            p->processBlock(buffer, midi);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        }
        samples += static_cast<std::int64_t>(kBlock) * count;
    }
    state.counters["ns_per_sample_per_instance"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_InstancesOneAfterAnother)->Arg(1)->Arg(16);
} // namespace
