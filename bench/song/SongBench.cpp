/*
 * Measures three costs of song mode: playing one sample, laying out a whole bank of songs and
 * building the pattern catalogue. The inputs depend on each other in a fixed order: a filled store
 * gives the catalogue, song and catalogue give the timeline, and song and timeline give the
 * automation plan. Each benchmark prepares what it does not measure before its timed loop.
 */
#include "seq/Pattern.h"
#include "seq/Store.h"
#include "song/AutomationPlan.h"
#include "song/Bank.h"
#include "song/Catalogue.h"
#include "song/Playback.h"
#include "song/Timeline.h"
#include "bench/song/BusySong.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{

using namespace kiv::song;

constexpr double kRate = 48000.0;
constexpr int kBusyPatterns = 4;

// Patterns 0..3: every part on every step of a page, some rolled, with motion.
std::unique_ptr<kiv::seq::Store> busyStore()
{
    auto store = std::make_unique<kiv::seq::Store>();
    for (int p = 0; p < kBusyPatterns; ++p)
    {
        // Each pass selects its pattern, fills the edit pattern and then writes it back under the
        // same number.
        store->select(p);
        kiv::seq::Pattern& pattern = store->editPattern();
        pattern.setRollType(3);
        pattern.tempo = 100.0 + 10.0 * p;
        for (int part = 0; part < kiv::seq::kTracks; ++part)
        {
            // Parts 0, 4, 8 and so on roll, so plain and rolled parts are mixed in every pattern.
            pattern.rollParts[std::size_t(part)] = part % 4 == 0;
            for (int s = 0; s < kiv::seq::kStepsPerPage; ++s)
                pattern.setStep(part, s, true, 40 + (s + part) % 40, 60 + s * 10);
        }
        for (int slot = 0; slot < kiv::seq::kMotionSlots; ++slot)
            for (int s = 0; s < kiv::seq::kStepsPerPage; ++s)
                pattern.setMotion(slot % 16, slot, kiv::seq::MotionMode::Smooth, s, (s * 7 + slot) % 128);
        store->write(p);
    }
    return store;
}

// Counts outputs and ignores their content, which keeps the callback's own share of the measured
// time small. The context must point to a long.
void countOutput(void* context, const Playback::Output&) { ++*static_cast<long*>(context); }

// What the block pipeline does per sample in song mode.
void BM_SongPlaybackOneSample(benchmark::State& state)
{
    const auto store = busyStore();
    const Song song = bench::busySong(kBusyPatterns);
    const Catalogue catalogue = catalogFromStore(*store);
    const Timeline timeline = buildTimeline(song, catalogue);
    const AutomationPlan plan = buildAutomationPlan(song, timeline);
    Playback player;
    // The player holds plain pointers to the plan and catalogue, so both are declared before it
    // and outlive it. They are set before start.
    player.plan = &plan;
    player.catalogue = &catalogue;
    player.start(song, *store, 0);
    long outputs = 0;
    for (auto _ : state)
    {
        // One sample per call is the finest block size, so the per-call overhead is paid in full
        // on every iteration.
        player.render(song, *store, 1, kRate, 0.0, &countOutput, &outputs);
        // A song that has run out is started again, so later iterations still measure playback and
        // not an inactive player. The restart falls inside the timed loop.
        if (! player.active)
            player.start(song, *store, 0);
    }
    benchmark::DoNotOptimize(outputs);
    // This is an average over the run: 50 outputs in 1000 iterations would show as 0.05.
    state.counters["outputs/sample"] = benchmark::Counter(double(outputs) / double(state.iterations()));
}
BENCHMARK(BM_SongPlaybackOneSample);

// Publishing songs lays out all 64 of them: timeline and automation plan each.
void BM_TimelineAndPlanForTheBank(benchmark::State& state)
{
    const auto store = busyStore();
    const Catalogue catalogue = catalogFromStore(*store);
    auto bank = std::make_unique<Bank>();
    // Every song gets the same content, so the time per song is even across the bank.
    for (Song& song : bank->songs)
        song = bench::busySong(kBusyPatterns);
    for (auto _ : state)
    {
        for (const Song& song : bank->songs)
        {
            const Timeline timeline = buildTimeline(song, catalogue);
            const AutomationPlan plan = buildAutomationPlan(song, timeline);
            benchmark::DoNotOptimize(plan.data());
        }
    }
}
BENCHMARK(BM_TimelineAndPlanForTheBank)->Unit(benchmark::kMillisecond);

// The pattern catalogue that every publication builds first.
void BM_CatalogueFromStore(benchmark::State& state)
{
    const auto store = busyStore();
    for (auto _ : state)
    {
        const Catalogue catalogue = catalogFromStore(*store);
        benchmark::DoNotOptimize(catalogue.data());
    }
}
BENCHMARK(BM_CatalogueFromStore);

} // namespace
