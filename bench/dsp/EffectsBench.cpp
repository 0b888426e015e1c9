/*
 * Measures what effect processing costs per stereo frame on a fixed block of noise. One unit is
 * driven frame by frame, then through a single span call, and last three units run chained in the
 * output stage. Each benchmark prepares its unit and input before the timed loop and never resets
 * between iterations, so delay lines and filters carry their state on.
 */
#include "dsp/EffectProcessor.h"
#include "dsp/EffectsOutput.h"

#include <benchmark/benchmark.h>

#include <random>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kFrames = 1024;

std::vector<kiv::dsp::Stereo> noiseBlock()
{
    std::vector<kiv::dsp::Stereo> block(kFrames);
    // The fixed seed gives every call the same noise, so the frame and span figures rest on
    // identical input.
    std::minstd_rand random(7);
    std::uniform_real_distribution<float> noise(-0.5f, 0.5f);
    for (auto& frame : block)
        frame = { noise(random), noise(random) };
    return block;
}

void reportPerSample(benchmark::State& state)
{
    // Rate plus invert turns the frame count into seconds per frame: 1000 iterations are 1,024,000
    // frames, and 10.24 ms for them reads as 10 ns.
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// One unit of the given type with mid-range edits, time per sample.
void BM_EffectType(benchmark::State& state)
{
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const kiv::dsp::EffectSettings fx { type, 80, 90 };
    kiv::dsp::EffectProcessor unit;
    unit.prepare(kRate);
    const auto input = noiseBlock();
    for (auto _ : state)
    {
        for (const auto& x : input)
            benchmark::DoNotOptimize(unit.process(x, fx, 120.0));
    }
    reportPerSample(state);
}
// Both ends are included, so this registers sixteen runs, types 0 to 15.
BENCHMARK(BM_EffectType)->DenseRange(0, 15);

// The same unit and input as one span of the whole block.
void BM_EffectTypeSpan(benchmark::State& state)
{
    const auto type = static_cast<std::uint8_t>(state.range(0));
    const kiv::dsp::EffectSettings fx { type, 80, 90 };
    kiv::dsp::EffectProcessor unit;
    unit.prepare(kRate);
    const auto input = noiseBlock();
    std::vector<kiv::dsp::Stereo> output(input.size());
    for (auto _ : state)
    {
        unit.processSpan(input.data(), output.data(), kFrames, fx, 120.0);
        // Only the pointer escapes here; the clobber after it makes the compiler keep the writes
        // behind it.
        benchmark::DoNotOptimize(output.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_EffectTypeSpan)->DenseRange(0, 15);

// Pitch shifter into room into resonant low-pass, through the whole output stage.
void BM_ThreeHeavyEffectsChained(benchmark::State& state)
{
    kiv::dsp::EffectsOutput stage;
    stage.prepare(kRate);
    stage.settings = { kiv::dsp::EffectSettings { 9, 100, 90 }, kiv::dsp::EffectSettings { 0, 100, 90 },
                       kiv::dsp::EffectSettings { 14, 80, 100 } };
    stage.chain12 = true;
    stage.chain23 = true;
    stage.tubeGain = 0.5f;
    const auto input = noiseBlock();
    for (auto _ : state)
    {
        for (const auto& x : input)
        {
            // Only the first bus gets noise; the later units are fed through the chain links.
            stage.fxBus = { x, {}, {} };
            stage.dryBus = {};
            benchmark::DoNotOptimize(stage.finishFrame(0.0f, 120.0));
        }
    }
    reportPerSample(state);
}
BENCHMARK(BM_ThreeHeavyEffectsChained);

} // namespace
