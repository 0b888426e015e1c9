#include "synth/Parameter.h"
#include "synth/PcmWave.h"
#include "synth/Voice.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace kiv::synth;

constexpr int blockSize = 512;

// Pitch modulation, some resonance and drive, so the filter and modulation
// paths run on every sample.
Patch representativePatch(int mode)
{
    Patch patch;
    set(patch, Parameter::Mode, mode);
    set(patch, Parameter::Wave, bounds(Parameter::Wave, mode).max);
    set(patch, Parameter::Edit1, 70);
    set(patch, Parameter::Edit2, 20);
    set(patch, Parameter::Cutoff, 90);
    set(patch, Parameter::Resonance, 64);
    set(patch, Parameter::Drive, 30);
    set(patch, Parameter::ModDest, 0);
    set(patch, Parameter::ModSpeed, 60);
    set(patch, Parameter::ModDepth, 10);
    return patch;
}

// One held voice per mode with a representative patch: pitch modulation, some resonance
// and drive, so the filter and modulation paths run on every sample.
void voicePerMode(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));

    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    PcmWave wave {};
    wave.data = samples.data();
    wave.frameCount = static_cast<std::uint32_t>(samples.size());
    wave.sampleRate = 44100.0;
    wave.rootKey = 60;
    wave.loopStart = 1000;
    wave.loopEnd = 40000;

    const Patch patch = representativePatch(mode);

    auto voice = std::make_unique<Voice>();
    voice->setSampleRate(48000.0);
    voice->noteOn(60, patch, 120.0, &wave, false);

    float input = 0.0f;
    for (auto _ : state)
    {
        for (int n = 0; n < blockSize; ++n)
        {
            input = input > 0.5f ? -0.5f : input + 0.01f;
            const kiv::dsp::Stereo out = voice->render(input);
            benchmark::DoNotOptimize(out);
        }
    }
    // Reported as seconds per sample (shown with an "n" suffix for nanoseconds).
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(voicePerMode)->DenseRange(0, 15)->ArgName("mode");

// All five synth parts held at once in one of the heaviest modes (2 and 3
// measure slowest per voice), as a busy pattern plays them.
void fiveVoicesHeaviestMode(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const Patch patch = representativePatch(mode);

    std::vector<std::unique_ptr<Voice>> voices;
    for (int v = 0; v < 5; ++v)
    {
        voices.push_back(std::make_unique<Voice>());
        voices.back()->setSampleRate(48000.0);
        voices.back()->noteOn(48 + 7 * v, patch, 120.0, nullptr, false);
    }
    for (auto _ : state)
        for (int n = 0; n < blockSize; ++n)
            for (auto& voice : voices)
                benchmark::DoNotOptimize(voice->render(0.0f));
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(fiveVoicesHeaviestMode)->Arg(2)->Arg(3)->ArgName("mode");
} // namespace
