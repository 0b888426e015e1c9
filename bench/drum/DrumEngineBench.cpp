#include "drum/Engine.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <memory>
#include <vector>

namespace
{
using namespace kiv::drum;
using kiv::dsp::Stereo;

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

// The same samples in spans of PartSpan::maxFrames.
void renderSpans(Engine& engine, const Bank* bank, PartSpan& span, int samples)
{
    for (int k = 0; k < samples;)
    {
        k += engine.renderPartsSpan(bank, std::min(samples - k, PartSpan::maxFrames), span);
        benchmark::DoNotOptimize(span);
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
template <bool spans>
void allVoices(benchmark::State& state)
{
    auto span = std::make_unique<PartSpan>();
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
        if constexpr (spans)
            renderSpans(engine, bank.get(), *span, blockSize);
        else
            renderSamples(engine, bank.get(), blockSize);
    }
    reportPerSample(state, blockSize);
}
BENCHMARK(allVoices<false>)->Name("allVoices");
BENCHMARK(allVoices<true>)->Name("allVoicesSpans");

// The usual load: one short hit (about 70 ms) per part, then the rest of a 4096-sample
// stretch rendered with whatever is still sounding.
template <bool spans>
void nineShortHits(benchmark::State& state)
{
    auto span = std::make_unique<PartSpan>();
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
        if constexpr (spans)
            renderSpans(engine, bank.get(), *span, stretch);
        else
            renderSamples(engine, bank.get(), stretch);
    }
    reportPerSample(state, stretch);
}
BENCHMARK(nineShortHits<false>)->Name("nineShortHits");
BENCHMARK(nineShortHits<true>)->Name("nineShortHitsSpans");
// A busy groove at 128 BPM: kick, snare and toms with rolls of two to four, the
// hat pairs struck in turn so every hit chokes its partner, a third of the parts
// modulating, accents on the beat. The same hits, played per sample or in spans
// of up to PartSpan::maxFrames between them; each output frame is then read
// into a stereo mix as the mixer would.
struct GrooveHit
{
    int step;
    int part;
    int rollCount;
};

constexpr int grooveSteps = 16;
constexpr int stepSamples = 5168; // a sixteenth at 128 BPM and 44.1 kHz
constexpr int grooveSamples = grooveSteps * stepSamples;

std::vector<GrooveHit> grooveHits()
{
    std::vector<GrooveHit> hits;
    for (int step = 0; step < grooveSteps; ++step)
    {
        if (step % 4 == 0)
            hits.push_back({ step, 0, 1 });
        if (step % 8 == 4)
            hits.push_back({ step, 1, step == 12 ? 4 : 1 });
        if (step % 4 == 3)
            hits.push_back({ step, 2 + step / 8, 3 });
        if (step % 2 == 1)
            hits.push_back({ step, 4, 2 });
        hits.push_back({ step, step % 2 == 0 ? 7 : 8, step % 4 == 2 ? 2 : 1 });
        if (step % 4 == 1)
            hits.push_back({ step, step % 8 == 1 ? 5 : 6, 1 });
    }
    return hits;
}

Parameters grooveParameters(int part)
{
    Parameters p = partHit(part, part >= 7 ? 70 : 100);
    p.roll = true;
    return p;
}

void strike(Engine& engine, const Bank* bank, const GrooveHit& hit)
{
    engine.triggerStep(bank, hit.part, grooveParameters(hit.part), hit.step % 4 == 0, 80, hit.rollCount, stepSamples);
}

void grooveReport(benchmark::State& state, const Engine& engine, int peakVoices)
{
    reportPerSample(state, grooveSamples);
    state.counters["peak_voices"] = peakVoices;
    benchmark::DoNotOptimize(engine.activeVoices());
}

void busyGroovePerSample(benchmark::State& state)
{
    const auto bank = makeBank(44100);
    const auto hits = grooveHits();
    Engine engine;
    engine.prepare(44100.0);
    engine.setTempo(128.0);
    int peakVoices = 0;
    for (auto _ : state)
    {
        Stereo mix {};
        std::size_t next = 0;
        for (int n = 0; n < grooveSamples; ++n)
        {
            while (next < hits.size() && hits[next].step * stepSamples == n)
                strike(engine, bank.get(), hits[next++]);
            Engine::Frames frames;
            engine.renderParts(bank.get(), frames);
            for (std::uint32_t live = engine.soundingParts(); live != 0; live &= live - 1)
            {
                const Stereo& frame = frames[std::size_t(std::countr_zero(live))];
                mix.left += frame.left;
                mix.right += frame.right;
            }
        }
        benchmark::DoNotOptimize(mix);
        peakVoices = std::max(peakVoices, engine.activeVoices());
    }
    grooveReport(state, engine, peakVoices);
}
BENCHMARK(busyGroovePerSample);

void busyGrooveSpans(benchmark::State& state)
{
    const auto bank = makeBank(44100);
    const auto hits = grooveHits();
    Engine engine;
    engine.prepare(44100.0);
    engine.setTempo(128.0);
    auto span = std::make_unique<PartSpan>();
    int peakVoices = 0;
    for (auto _ : state)
    {
        Stereo mix {};
        std::size_t next = 0;
        for (int n = 0; n < grooveSamples;)
        {
            while (next < hits.size() && hits[next].step * stepSamples == n)
                strike(engine, bank.get(), hits[next++]);
            const int nextHit = next < hits.size() ? hits[next].step * stepSamples : grooveSamples;
            const int count = engine.renderPartsSpan(bank.get(), std::min(nextHit - n, PartSpan::maxFrames), *span);
            for (std::uint32_t live = span->sounding; live != 0; live &= live - 1)
                for (int k = 0; k < count; ++k)
                {
                    const Stereo& frame = span->parts[std::size_t(std::countr_zero(live))][std::size_t(k)];
                    mix.left += frame.left;
                    mix.right += frame.right;
                }
            n += count;
        }
        benchmark::DoNotOptimize(mix);
        peakVoices = std::max(peakVoices, engine.activeVoices());
    }
    grooveReport(state, engine, peakVoices);
}
BENCHMARK(busyGrooveSpans);
} // namespace
