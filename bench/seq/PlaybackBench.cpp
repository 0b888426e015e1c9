/*
 * Times the sequencer on a busy pattern, first one sample at a time through playback and
 * arpeggiator, then in host-sized blocks through the block adapter. Both benchmarks start from the
 * same fixture, with playback started and two arpeggiator notes held. The first counts the events
 * it receives; the second feeds the adapter's own position back to it as the host's.
 */
#include "seq/Arpeggiator.h"
#include "seq/BlockAdapter.h"
#include "seq/Pattern.h"
#include "seq/Playback.h"
#include "seq/Store.h"

#include "BusyPattern.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace kiv::seq;
using kiv::seq::bench::fillBusyPattern;

constexpr double kRate = 48000.0;

// The context must point to a long, since the cast is unchecked.
void countEvent(void* context, const Event&) { ++*static_cast<long*>(context); }

struct Busy
{
    std::unique_ptr<Store> store = std::make_unique<Store>();
    Playback playback;
    Arpeggiator arp;

    Busy()
    {
        fillBusyPattern(store->editPattern());
        playback.start(0);
        arp.setPart(10);
        arp.setHeldNote(60, true);
        arp.setHeldNote(67, true);
        arp.setTouch(true, false);
    }
};

// What the block pipeline does per sample without the host: one sample of
// playback, then one of the arpeggiator.
void BM_PlaybackAndArpOneSample(benchmark::State& state)
{
    Busy busy;
    long events = 0;
    const Pattern& pattern = busy.store->patternForPlay(0);
    for (auto _ : state)
    {
        busy.playback.render(*busy.store, 1, kRate, 0.0, &countEvent, &events);
        busy.arp.render(pattern, 1, kRate, 120.0, &countEvent, &events);
    }
    benchmark::DoNotOptimize(events);
    // One iteration is one sample, so 96 events in 48000 iterations would show as 0.002.
    state.counters["events/sample"] = benchmark::Counter(static_cast<double>(events) / state.iterations());
}
BENCHMARK(BM_PlaybackAndArpOneSample);

// Host-following block of 512 samples; the counter gives the time per sample.
void BM_BlockAdapterHostBlock(benchmark::State& state)
{
    Busy busy;
    auto adapter = std::make_unique<BlockAdapter>();
    Transport t;
    t.hasPosition = true;
    t.isPlaying = true;
    t.bpm = 120.0;
    constexpr int kBlock = 512;
    for (auto _ : state)
    {
        adapter->prepareBlock(*busy.store, busy.playback, kBlock, kRate, t, &busy.arp);
        // The next block starts where the adapter expects it, so the transport moves on without
        // jumps.
        t.positionQuarters = adapter->expectedQuarters;
        benchmark::DoNotOptimize(adapter->count);
    }
    // The library multiplies the constant by the iteration count, so a block taking 51.2 µs shows
    // as 100 ns.
    state.counters["per sample"] =
        benchmark::Counter(kBlock, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BlockAdapterHostBlock);

} // namespace
