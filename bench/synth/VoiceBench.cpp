#include "synth/Parameter.h"
#include "synth/PcmWave.h"
#include "synth/Voice.h"

#include <benchmark/benchmark.h>

#include <algorithm>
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

// The patches of the span comparison: 0 the representative one (pitch modulated, so the
// oscillator's increments are worked out on every sample), 1 the same modulating the
// cutoff instead (the pitch holds still over a span), 2 a slow decay with the filter
// envelope on top of the pitch modulation (exp2 and tan on every sample), 3 no modulation
// and edit 2 at 0 (mode 0's two oscillators in unison), 4 the same with the lowest wave
// (saws, no sine to compute: the loop's own cost shows).
Patch spanPatch(int mode, int kind)
{
    Patch patch = representativePatch(mode);
    if (kind == 1)
        set(patch, Parameter::ModDest, 5);
    if (kind == 2)
    {
        set(patch, Parameter::AmpEgDecay, 1);
        set(patch, Parameter::EgTime, 127);
        set(patch, Parameter::EgIntensity, 40);
    }
    if (kind >= 3)
    {
        set(patch, Parameter::ModDepth, 0);
        set(patch, Parameter::Edit2, 0);
    }
    if (kind == 4)
        set(patch, Parameter::Wave, bounds(Parameter::Wave, mode).min);
    return patch;
}

// One held voice rendered one sample at a time (span 0) or with renderSpan in spans of
// the given length; ns per sample compares the two forms of the same output.
void voiceSpans(benchmark::State& state)
{
    const int mode = static_cast<int>(state.range(0));
    const Patch patch = spanPatch(mode, static_cast<int>(state.range(1)));
    const int span = static_cast<int>(state.range(2));

    std::vector<float> samples(44100);
    for (std::size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<float>(std::sin(0.05 * static_cast<double>(i)));
    PcmWave wave {};
    wave.data = samples.data();
    wave.frameCount = static_cast<std::uint32_t>(samples.size());
    wave.loopStart = 1000;
    wave.loopEnd = 40000;

    std::vector<float> input(blockSize);
    float x = 0.0f;
    for (auto& sample : input)
    {
        x = x > 0.5f ? -0.5f : x + 0.01f;
        sample = x;
    }
    std::vector<kiv::dsp::Stereo> out(blockSize);

    auto voice = std::make_unique<Voice>();
    voice->setSampleRate(48000.0);
    voice->noteOn(60, patch, 120.0, &wave, false);

    for (auto _ : state)
    {
        // A decaying note that has died away starts again, outside the timing.
        if (! voice->isActive())
        {
            state.PauseTiming();
            voice->noteOn(60, patch, 120.0, &wave, false);
            state.ResumeTiming();
        }
        if (span == 0)
            for (int n = 0; n < blockSize; ++n)
                out[static_cast<std::size_t>(n)] = voice->render(input[static_cast<std::size_t>(n)]);
        else
            for (int n = 0; n < blockSize; n += span)
                voice->renderSpan(input.data() + n, out.data() + n, std::min(span, blockSize - n));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.counters["per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blockSize,
                                                      benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(voiceSpans)
    ->ArgsProduct({ { 0, 2, 3, 9, 13, 14 }, { 0, 1, 2, 3, 4 }, { 0, 64, 512 } })
    ->ArgNames({ "mode", "patch", "span" });
} // namespace
