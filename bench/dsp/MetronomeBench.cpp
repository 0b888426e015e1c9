/*
 * Times a tempo scan over 24 s of synthetic audio and a metronome over one second of samples. The
 * scan's input is built before timing starts, and the scan is restarted for each pass. The
 * metronome is armed once and runs on across iterations. Both count samples as items, so the
 * reported rate is samples per second.
 */
#include "dsp/AutoBpmScan.h"
#include "dsp/Metronome.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <random>
#include <vector>

namespace
{

constexpr double kRate = 48000.0;
constexpr long kScanSamples = long(24 * kRate);

std::vector<float> noiseInput()
{
    std::vector<float> input(kScanSamples);
    std::minstd_rand random(3);
    std::normal_distribution<float> noise(0.0f, 0.2f);
    for (float& x : input)
        x = noise(random);
    return input;
}

// Hits at a tempo the scan cannot settle on (alternating 0.45 s and 0.55 s), so it
// runs all 24 s through the peak path.
std::vector<float> unsteadyHits()
{
    std::vector<float> input(kScanSamples, 0.0f);
    long onset = 1000;
    for (int k = 0; onset < kScanSamples; ++k)
    {
        // A hit lasts 400 samples, far less than the gap between onsets, so hits never overlap.
        // The second condition cuts off a hit that would run past the end of the buffer.
        for (long n = 0; n < 400 && onset + n < kScanSamples; ++n)
            input[std::size_t(onset + n)] = 0.8f * std::exp(-float(n) / 40.0f);
        // Even k adds 26400 samples and odd k 21600, so the onsets run 1000, 27400, 49000.
        onset += long((k % 2 ? 0.45 : 0.55) * kRate);
    }
    return input;
}

void scanAll(benchmark::State& state, const std::vector<float>& input)
{
    kiv::dsp::AutoBpmScan scan;
    scan.prepare(kRate);
    for (auto _ : state)
    {
        // Restarting is part of the timed work and keeps a pass from picking up where the last one
        // ended.
        scan.start();
        for (float x : input)
            scan.processSample(x);
        benchmark::DoNotOptimize(scan.state);
    }
    state.SetItemsProcessed(state.iterations() * long(input.size()));
}

void BM_AutoBpmScan24sNoise(benchmark::State& state)
{
    const auto input = noiseInput();
    scanAll(state, input);
}
BENCHMARK(BM_AutoBpmScan24sNoise)->Unit(benchmark::kMillisecond);

void BM_AutoBpmScan24sUnsteadyHits(benchmark::State& state)
{
    const auto input = unsteadyHits();
    scanAll(state, input);
}
BENCHMARK(BM_AutoBpmScan24sUnsteadyHits)->Unit(benchmark::kMillisecond);

// One second of the always-on click; the argument is the tempo, so 300 bpm spends
// more of the second inside a click.
void BM_MetronomeProcessSample(benchmark::State& state)
{
    kiv::dsp::Metronome metronome;
    metronome.prepare(kRate);
    metronome.mode = std::uint8_t(kiv::dsp::MetronomeMode::On);
    metronome.armForPlay();
    const double tempo = double(state.range(0));
    for (auto _ : state)
    {
        float sum = 0.0f;
        // At 120 bpm a beat is 24000 samples, so this loop spans two beats; at 300 bpm it is 9600,
        // so five.
        for (long n = 0; n < long(kRate); ++n)
            sum += metronome.processSample(tempo).main.left;
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * long(kRate));
}
BENCHMARK(BM_MetronomeProcessSample)->Arg(120)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace
