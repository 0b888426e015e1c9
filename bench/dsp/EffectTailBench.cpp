// How soon effect units go idle after a burst, and what the effects cost a
// stopped instrument right after it played: idle units skip whole blocks.
#include "dsp/NoDenormals.h"
#include "dsp/EffectProcessor.h"
#include "dsp/EffectsOutput.h"

#include <benchmark/benchmark.h>

#include <array>
#include <random>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr int kBlock = 512;
constexpr int kBurstFrames = 4800;
// Longest silence looked at: two minutes.
constexpr std::uint64_t kMaxSilentFrames = static_cast<std::uint64_t>(120.0 * kRate);

// The audio block runs with denormals flushed, and so does this.
using FlushDenormals = kiv::dsp::ScopedNoDenormals;

std::vector<kiv::dsp::Stereo> burst()
{
    std::vector<kiv::dsp::Stereo> block(kBurstFrames);
    std::minstd_rand random(11);
    std::uniform_real_distribution<float> noise(-0.8f, 0.8f);
    for (auto& frame : block)
        frame = { noise(random), noise(random) };
    return block;
}

// A burst of noise, then silence frame by frame until the unit reports idle;
// seconds_to_idle is the silence it took (120 when it never went idle).
void timeToIdle(benchmark::State& state, kiv::dsp::EffectSettings fx)
{
    const FlushDenormals flush;
    const auto input = burst();
    kiv::dsp::EffectProcessor unit;
    unit.prepare(kRate);
    std::uint64_t silent = 0;
    for (auto _ : state)
    {
        unit.reset();
        for (const auto& x : input)
            benchmark::DoNotOptimize(unit.process(x, fx, 120.0));
        silent = 0;
        while (silent < kMaxSilentFrames && ! unit.idleWithoutInput(fx.type))
        {
            benchmark::DoNotOptimize(unit.process({}, fx, 120.0));
            ++silent;
        }
    }
    state.counters["seconds_to_idle"] = static_cast<double>(silent) / kRate;
}

void BM_RoomTimeToIdle(benchmark::State& state) { timeToIdle(state, { 0, 90, 100 }); }
BENCHMARK(BM_RoomTimeToIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_FreeDelayTimeToIdle(benchmark::State& state) { timeToIdle(state, { 2, 60, 90 }); }
BENCHMARK(BM_FreeDelayTimeToIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_VowelTimeToIdle(benchmark::State& state) { timeToIdle(state, { 8, 60, 90 }); }
BENCHMARK(BM_VowelTimeToIdle)->Unit(benchmark::kMillisecond)->Iterations(3);

// Room, free delay and vowel filter after a burst, then the first 30 s of a
// stopped transport in blocks, each block skipped whole once every unit is
// idle as the quiet-block path does; per_sample is the mean cost of a frame.
void BM_StoppedAfterPlaying(benchmark::State& state)
{
    const FlushDenormals flush;
    const auto input = burst();
    kiv::dsp::EffectsOutput stage;
    stage.prepare(kRate);
    stage.settings = { kiv::dsp::EffectSettings { 0, 90, 100 }, kiv::dsp::EffectSettings { 2, 60, 90 },
                       kiv::dsp::EffectSettings { 8, 60, 90 } };
    std::array<std::vector<kiv::dsp::Stereo>, 3> fx;
    for (auto& bus : fx)
        bus.resize(kBlock);
    std::vector<kiv::dsp::Stereo> dry(kBlock);
    std::vector<kiv::dsp::OutputFrame> out(kBlock);
    constexpr int kSilentBlocks = static_cast<int>(30.0 * kRate) / kBlock;
    std::uint64_t frames = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        stage.reset();
        for (int start = 0; start + kBlock <= kBurstFrames; start += kBlock)
        {
            for (std::size_t u = 0; u < fx.size(); ++u)
                std::copy(input.begin() + start, input.begin() + start + kBlock, fx[u].begin());
            stage.renderSpan(kBlock, { fx[0].data(), fx[1].data(), fx[2].data() }, dry.data(), dry.data(), nullptr,
                             120.0, out.data());
        }
        state.ResumeTiming();
        for (int b = 0; b < kSilentBlocks; ++b)
        {
            if (stage.idleWithoutInput())
            {
                stage.silentFrames(kBlock);
            }
            else
            {
                for (auto& bus : fx)
                    std::fill(bus.begin(), bus.end(), kiv::dsp::Stereo {});
                stage.renderSpan(kBlock, { fx[0].data(), fx[1].data(), fx[2].data() }, dry.data(), dry.data(), nullptr,
                                 120.0, out.data());
            }
            benchmark::DoNotOptimize(out.data());
        }
        frames += static_cast<std::uint64_t>(kSilentBlocks) * kBlock;
    }
    state.counters["per_sample"] =
        benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_StoppedAfterPlaying)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
