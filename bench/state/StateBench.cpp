// Save and restore of a full state: all 256 patterns busy and 64 songs of
// 256 positions and 2,000 events each. The bytes written are reported too.
#include <benchmark/benchmark.h>

#include "bench/seq/BusyPattern.h"
#include "plugin/KIVStudioProcessor.h"
#include "tests/support/ProcessorTestAccess.h"

namespace
{
// Loads the processor with a heavy, repeatable state through the test access class: first the
// patterns, then the songs. Both benchmarks use it, so their byte counts describe the same
// content.
void makeFull(KIVStudioProcessor& p)
{
    KIVStudioProcessorTestAccess::editStore(p,
                                            [](kiv::seq::Store& store)
                                            {
                                                for (int n = 0; n < kiv::seq::kPatterns; ++n)
                                                {
                                                    store.select(n);
                                                    kiv::seq::bench::fillBusyPattern(store.editPattern());
                                                    store.write(n);
                                                }
                                                // The loop leaves the last pattern selected, so the
                                                // selection is put back to the first.
                                                store.select(0);
                                            });
    KIVStudioProcessorTestAccess::editSongs(
        p,
        [](kiv::song::Bank& bank)
        {
            for (auto& song : bank.songs)
            {
                // Assigning replaces whatever positions the song had, so the count is exactly 256.
                song.positions.assign(256, kiv::song::Position { 3, 1 });
                // Positions cycle, so each receives 7 or 8 events and they are appended out of
                // order: event 255 goes to position 255, and event 256 returns to position 0 at
                // beat 0.62. That is why the sort has to follow the loop.
                for (int e = 0; e < 2000; ++e)
                    song.appendEvent({ 0.01 * (e % 97), static_cast<std::uint16_t>(e % 256), kiv::song::EventType::Knob,
                                       static_cast<std::int16_t>(e % 14), 5, static_cast<float>(e % 128) });
                song.sortEvents();
            }
        });
}

void BM_SaveFullState(benchmark::State& state)
{
    KIVStudioProcessor p;
    makeFull(p);
    // One block is reused by every save, and its size after the loop is that of the last one.
    juce::MemoryBlock block;
    for (auto _ : state)
    {
        p.getStateInformation(block);
        benchmark::DoNotOptimize(block.getData());
    }
    state.counters["bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_SaveFullState)->Unit(benchmark::kMillisecond);

void BM_RestoreFullState(benchmark::State& state)
{
    KIVStudioProcessor source;
    makeFull(source);
    juce::MemoryBlock block;
    source.getStateInformation(block);
    // The state goes into a second processor. Only the first iteration restores over a newly built
    // one; later iterations replace a state that is already full.
    KIVStudioProcessor p;
    for (auto _ : state)
        p.setStateInformation(block.getData(), static_cast<int>(block.getSize()));
    state.counters["bytes"] = static_cast<double>(block.getSize());
}
BENCHMARK(BM_RestoreFullState)->Unit(benchmark::kMillisecond);
} // namespace
