#include "tools/factory/drums/KitLayout.h"
#include "tools/factory/pcm/PcmLayout.h"

#include <benchmark/benchmark.h>

namespace
{
using namespace kiv::factory;

// The nine sounds the default parts play.
void renderDefaultKit(benchmark::State& state)
{
    for (auto _ : state)
        for (int slot = 1; slot <= 9; ++slot)
            benchmark::DoNotOptimize(renderSlot(slot));
}
BENCHMARK(renderDefaultKit)->Unit(benchmark::kMillisecond);

// All 207 slots, as the build renders them (without writing files).
void renderWholeKit(benchmark::State& state)
{
    for (auto _ : state)
        for (int slot = 1; slot <= kitSlotCount; ++slot)
            benchmark::DoNotOptimize(renderSlot(slot));
}
BENCHMARK(renderWholeKit)->Unit(benchmark::kMillisecond);

// Every zone of one wave; the argument is the wave number (one per family).
void renderPcmWave(benchmark::State& state)
{
    const int wave = static_cast<int>(state.range(0));
    const PcmWaveSpec spec = pcmWaveSpec(wave);
    for (auto _ : state)
        for (std::size_t z = 0; z < spec.zones.size(); ++z)
            benchmark::DoNotOptimize(renderPcmZone(wave, spec.zones[z], static_cast<int>(z)));
}
BENCHMARK(renderPcmWave)
    ->Arg(7)
    ->Arg(13)
    ->Arg(27)
    ->Arg(29)
    ->Arg(37)
    ->Arg(47)
    ->Arg(54)
    ->Arg(62)
    ->Arg(72)
    ->Unit(benchmark::kMillisecond);

// All 76 waves.
void renderAllPcmWaves(benchmark::State& state)
{
    for (auto _ : state)
        for (int wave = 1; wave <= pcmWaveCount; ++wave)
        {
            const PcmWaveSpec spec = pcmWaveSpec(wave);
            for (std::size_t z = 0; z < spec.zones.size(); ++z)
                benchmark::DoNotOptimize(renderPcmZone(wave, spec.zones[z], static_cast<int>(z)));
        }
}
BENCHMARK(renderAllPcmWaves)->Unit(benchmark::kMillisecond);
} // namespace
