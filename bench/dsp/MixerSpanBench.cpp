// The part mixer and output stage frame by frame against the span form, with
// fourteen busy parts routed to the dry mix, the individual pair and all three
// effects.
#include "dsp/PartOutputAdapter.h"

#include <benchmark/benchmark.h>

#include <array>
#include <bit>
#include <cstdint>
#include <random>
#include <vector>

namespace
{

using kiv::dsp::EffectSettings;
using kiv::dsp::OutputFrame;
using kiv::dsp::PartOutputAdapter;
using kiv::dsp::Stereo;

constexpr double kRate = 48000.0;
constexpr int kFrames = 1024;
constexpr int kParts = PartOutputAdapter::kParts;

// The three effects of each case: delay-line effects, filters, the light ones,
// and types that go idle, which the last case leaves unfed.
constexpr std::array<std::array<EffectSettings, 3>, 4> kEffects { {
    { { { 9, 100, 90 }, { 0, 100, 90 }, { 3, 60, 80 } } },
    { { { 8, 70, 60 }, { 13, 90, 40 }, { 14, 80, 100 } } },
    { { { 6, 80, 90 }, { 10, 60, 90 }, { 12, 40, 60 } } },
    { { { 0, 100, 90 }, { 3, 60, 80 }, { 14, 80, 100 } } },
} };

struct Mixer
{
    explicit Mixer(int effects)
    {
        adapter.prepare(kRate);
        // Parts 0..2 dry, 3 individual, then three to each effect in turn; in the
        // last case those go dry too.
        const bool fed = effects < 3;
        for (int p = 0; p < kParts; ++p)
            adapter.setRoute(p, p == 3, fed && p > 3, (p - 4) % 3);
        auto& stage = adapter.output;
        stage.settings = kEffects[static_cast<std::size_t>(effects)];
        stage.tubeGain = 0.3f;
        stage.masterVolume = 0.35f;
        stage.audioInThru = true;

        std::minstd_rand random(3);
        std::uniform_real_distribution<float> noise(-0.3f, 0.3f);
        for (auto& part : parts)
            for (auto& frame : part)
                frame = { noise(random), noise(random) };
        for (int p = 0; p < kParts; ++p)
            partFrames[static_cast<std::size_t>(p)] = parts[static_cast<std::size_t>(p)].data();
        for (float& x : audio)
            x = noise(random);
        for (auto& frame : metronome)
            frame = { noise(random), noise(random) };
    }

    PartOutputAdapter adapter;
    std::array<std::array<Stereo, kFrames>, kParts> parts {};
    std::array<const Stereo*, kParts> partFrames {};
    std::array<float, kFrames> audio {};
    std::array<Stereo, kFrames> metronome {};
    std::array<OutputFrame, kFrames> out {};
    static constexpr std::uint32_t kMask = (1u << kParts) - 1u;
};

void reportPerSample(benchmark::State& state)
{
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * kFrames,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_MixerPerSample(benchmark::State& state)
{
    Mixer m(static_cast<int>(state.range(0)));
    for (auto _ : state)
    {
        for (int i = 0; i < kFrames; ++i)
        {
            const auto n = static_cast<std::size_t>(i);
            m.adapter.beginFrame(m.metronome[n], {});
            for (std::uint32_t live = Mixer::kMask; live != 0; live &= live - 1)
            {
                const int p = std::countr_zero(live);
                m.adapter.addPart(p, m.parts[static_cast<std::size_t>(p)][n]);
            }
            m.out[n] = m.adapter.finishFrame(m.audio[n], 120.0);
        }
        benchmark::DoNotOptimize(m.out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_MixerPerSample)->DenseRange(0, 3)->ArgName("effects");

// The same frames in spans of the given length.
void BM_MixerSpan(benchmark::State& state)
{
    Mixer m(static_cast<int>(state.range(0)));
    const auto length = static_cast<int>(state.range(1));
    std::array<const Stereo*, kParts> frames {};
    for (auto _ : state)
    {
        for (int from = 0; from < kFrames; from += length)
        {
            const auto at = static_cast<std::size_t>(from);
            for (std::size_t p = 0; p < frames.size(); ++p)
                frames[p] = m.partFrames[p] + at;
            m.adapter.renderSpan(std::min(length, kFrames - from), m.metronome.data() + at, nullptr, Mixer::kMask,
                                 frames.data(), m.audio.data() + at, 120.0, m.out.data() + at);
        }
        benchmark::DoNotOptimize(m.out.data());
        benchmark::ClobberMemory();
    }
    reportPerSample(state);
}
BENCHMARK(BM_MixerSpan)->ArgsProduct({ { 0, 1, 2, 3 }, { 16, 64, 256, 1024 } })->ArgNames({ "effects", "span" });

} // namespace
