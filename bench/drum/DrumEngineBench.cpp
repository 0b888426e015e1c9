#include "drum/Engine.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>

namespace
{
using namespace kiv::drum;

constexpr int blockSize = 512;

std::unique_ptr<Bank> makeBank(std::size_t frames)
{
    auto bank = std::make_unique<Bank>();
    for (int slot = 1; slot <= 9; ++slot)
    {
        Sample& s = bank->samples[std::size_t(slot - 1)];
        s.left.resize(frames);
        s.right.resize(frames);
        for (std::size_t i = 0; i < frames; ++i)
        {
            s.left[i] = float(std::sin(0.01 * slot * double(i)));
            s.right[i] = float(std::cos(0.013 * slot * double(i)));
        }
        s.sampleRate = slot % 2 == 0 ? 44100.0 : 48000.0;
    }
    return bank;
}

Parameters partHit(int part, int egTime)
{
    Parameters p;
    p.sample = part + 1;
    p.pitch = part * 7 - 28;
    p.egTime = egTime;
    p.ampEg = part % 2 == 0;
    p.pan = part * 14 - 56;
    p.level = 100;
    // A third of the parts modulate, so both the plain and the modulated paths run.
    if (part % 3 == 0)
    {
        p.modType = std::uint8_t(part % 5);
        p.modDest = std::uint8_t(part % 3 == 0 ? (part / 3) % 3 : 0);
        p.modDepth = 40;
        p.modSpeed = 90;
        p.modBpmSync = part == 3;
    }
    return p;
}

void renderSamples(Engine& engine, const Bank* bank, int samples)
{
    Engine::Frames frames;
    for (int k = 0; k < samples; ++k)
    {
        engine.renderParts(bank, frames);
        benchmark::DoNotOptimize(frames);
    }
}

void reportPerSample(benchmark::State& state, int samplesPerIteration)
{
    state.counters["time_per_sample"] = benchmark::Counter(double(state.iterations()) * samplesPerIteration,
                                                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// The whole pool of 64 voices sounding long samples. 6A/6B and 7A/7B choke each other, so
// all nine parts are hit but only seven can sound at once: 6B and 7B hit first, then 6A
// and 7A take over; the pool is then filled with the seven survivors.
void allVoices(benchmark::State& state)
{
    const auto bank = makeBank(10 * 48000);
    const int sounding[] = { 0, 1, 2, 3, 4, 5, 7 };
    Engine engine;
    engine.prepare(44100.0);
    engine.setTempo(128.0);
    for (auto _ : state)
    {
        if (engine.activeVoices() < Engine::voiceCount)
        {
            state.PauseTiming();
            engine.reset();
            for (int part : { 6, 8 })
                engine.trigger(bank.get(), part, partHit(part, 127), false, 0);
            for (int v = 0; v < Engine::voiceCount; ++v)
            {
                const int part = sounding[v % 7];
                engine.trigger(bank.get(), part, partHit(part, 127), v % 4 == 0, 64);
            }
            state.ResumeTiming();
        }
        renderSamples(engine, bank.get(), blockSize);
    }
    reportPerSample(state, blockSize);
}
BENCHMARK(allVoices);

// The usual load: one short hit (about 70 ms) per part, then the rest of a 4096-sample
// stretch rendered with whatever is still sounding.
void nineShortHits(benchmark::State& state)
{
    constexpr int stretch = 4096;
    const auto bank = makeBank(4410);
    Engine engine;
    engine.prepare(44100.0);
    engine.setTempo(128.0);
    for (auto _ : state)
    {
        engine.reset();
        for (int part = 0; part < 9; ++part)
            engine.trigger(bank.get(), part, partHit(part, 50), part == 0, 64);
        renderSamples(engine, bank.get(), stretch);
    }
    reportPerSample(state, stretch);
}
BENCHMARK(nineShortHits);
} // namespace
