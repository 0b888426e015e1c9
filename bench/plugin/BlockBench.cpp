// Real-time factor of processBlock at 48 kHz in 512-sample blocks, and the
// cost of publishing one edit of the pattern store.
#include <benchmark/benchmark.h>

#include "bench/seq/BusyPattern.h"
#include "plugin/KIVStudioProcessor.h"
#include "synth/Parameter.h"
#include "tests/support/DawPlayHead.h"
#include "tests/support/ProcessorTestAccess.h"
#include "tests/support/StereoWav.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

void writeKit(const std::filesystem::path& dir)
{
    std::filesystem::create_directories(dir);
    for (int slot = 1; slot <= 9; ++slot)
    {
        // Half a second of a decaying tone per slot.
        const int frames = 22050;
        std::vector<std::int16_t> data;
        for (int i = 0; i < frames; ++i)
        {
            const double v = std::sin(i * 0.05 * slot) * std::exp(-i / 4000.0) * 20000.0;
            data.push_back(static_cast<std::int16_t>(v));
            data.push_back(static_cast<std::int16_t>(v));
        }
        kiv::test::writeStereoWav(dir / (std::to_string(slot) + ".wav"), data, 44100);
    }
}

// The kit the build synthesises into the build folder.
const char* const kFactoryKit = KIV_FACTORY_DIR "/Factory Kit";

void loadFactoryKit(KIVStudioProcessor& p)
{
    p.loadDrumFolder(kFactoryKit);
    while (p.drumBankPublications() == 0)
        std::this_thread::yield();
}

// Switches on all sixteen steps of parts first..last (drums 0..8, synths 9..13).
void everyStep(KIVStudioProcessor& p, int first, int last)
{
    for (int part = first; part <= last; ++part)
        for (int step = 0; step < 16; ++step)
            if (p.stepEnabled(part, step) == 0)
                p.toggleStep(part, step);
}

void everyDrumStep(KIVStudioProcessor& p) { everyStep(p, 0, 8); }

void runBlocks(benchmark::State& state, KIVStudioProcessor& p)
{
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);
    std::int64_t samples = 0;
    for (auto _ : state)
    {
        buffer.clear();
        midi.clear();
        p.processBlock(buffer, midi);
        benchmark::DoNotOptimize(buffer.getReadPointer(0));
        samples += kBlock;
    }
    // Seconds of audio rendered per second of time: the real-time factor.
    state.counters["realtime"] = benchmark::Counter(static_cast<double>(samples) / kRate, benchmark::Counter::kIsRate);
    state.counters["ns_per_sample"] =
        benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_DefaultGrooveWithStandInTones(benchmark::State& state)
{
    KIVStudioProcessor p;
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
}
BENCHMARK(BM_DefaultGrooveWithStandInTones);

void BM_NineDrumPartsEveryStepFromABank(benchmark::State& state)
{
    const auto dir = std::filesystem::temp_directory_path() / "kiv-bench-kit";
    std::filesystem::remove_all(dir);
    writeKit(dir);
    KIVStudioProcessor p;
    p.loadDrumFolder(dir.string());
    while (p.drumBankPublications() == 0)
        std::this_thread::yield();
    for (int part = 0; part < 9; ++part)
        for (int step = 0; step < 16; ++step)
            if (p.stepEnabled(part, step) == 0)
                p.toggleStep(part, step);
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
    std::filesystem::remove_all(dir);
}
BENCHMARK(BM_NineDrumPartsEveryStepFromABank);

void BM_DefaultGrooveOnTheFactoryKit(benchmark::State& state)
{
    KIVStudioProcessor p;
    loadFactoryKit(p);
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
}
BENCHMARK(BM_DefaultGrooveOnTheFactoryKit);

void BM_NineDrumPartsEveryStepFromTheFactoryKit(benchmark::State& state)
{
    KIVStudioProcessor p;
    loadFactoryKit(p);
    everyDrumStep(p);
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
}
BENCHMARK(BM_NineDrumPartsEveryStepFromTheFactoryKit);

// Nine drum parts on every step, the five synths on every step in their
// heaviest ordinary modes, all three effects fed and both output pairs on.
void setUpFullInstrument(KIVStudioProcessor& p)
{
    p.getBus(false, 1)->enable(true);
    loadFactoryKit(p);
    everyStep(p, 0, 13);

    using P = kiv::synth::Parameter;
    const int modes[] = { 3, 2, 9, 11, 10 }; // unison, chord, three oscillators, formant, comb
    for (int s = 0; s < 5; ++s)
    {
        const int part = 9 + s;
        p.setSynthParameter(part, static_cast<int>(P::Mode), modes[s]);
        p.setSynthParameter(part, static_cast<int>(P::Wave), 3);
        p.setSynthParameter(part, static_cast<int>(P::Edit1), 90);
        p.setSynthParameter(part, static_cast<int>(P::Cutoff), 70);
        p.setSynthParameter(part, static_cast<int>(P::Resonance), 60);
        p.setSynthParameter(part, static_cast<int>(P::EgIntensity), 40);
        p.setSynthParameter(part, static_cast<int>(P::Drive), 50);
        p.setSynthParameter(part, static_cast<int>(P::ModDepth), 30);
        p.setSynthParameter(part, static_cast<int>(P::ModDest), 5);
        p.setSynthParameter(part, static_cast<int>(P::Glide), 40);
    }

    auto& settings = p.settings;
    const int types[] = { 0, 1, 5 }; // room, tempo delay, chorus
    for (int slot = 0; slot < 3; ++slot)
    {
        settings.fxType[static_cast<std::size_t>(slot)] = types[slot];
        settings.fxEdit1[static_cast<std::size_t>(slot)] = 80;
        settings.fxEdit2[static_cast<std::size_t>(slot)] = 70;
    }
    const int sends[][2] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 9, 2 }, { 10, 1 } }; // part, effect
    for (const auto& route : sends)
    {
        settings.send[static_cast<std::size_t>(route[0])] = true;
        settings.select[static_cast<std::size_t>(route[0])] = route[1];
    }
    settings.bus[3] = 1;
    settings.bus[11] = 1;
}

void BM_FullInstrument(benchmark::State& state)
{
    KIVStudioProcessor p;
    setUpFullInstrument(p);
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
}
BENCHMARK(BM_FullInstrument);

// The cost of sixteen output pairs over the two above: every output on and,
// with the argument 1, every part that neither feeds an effect nor plays on
// Individual 3/4 on its own output (seven parts); with 0 none asks.
void BM_FullInstrumentOnSixteenOutputs(benchmark::State& state)
{
    KIVStudioProcessor p;
    setUpFullInstrument(p);
    for (int bus = 0; bus < p.getBusCount(false); ++bus)
        p.getBus(false, bus)->enable(true);
    for (int part = 0; part < kiv::core::kParts; ++part)
        p.settings.ownBus[part] = state.range(0) != 0;
    p.prepareToPlay(kRate, kBlock);
    p.status.running = true;
    runBlocks(state, p);
    state.counters["outputs"] = static_cast<double>(p.getTotalNumOutputChannels());
}
BENCHMARK(BM_FullInstrumentOnSixteenOutputs)->Arg(0)->Arg(1);

// Transport stopped, a kit loaded, nothing sounding.
void BM_StoppedAndSilent(benchmark::State& state)
{
    KIVStudioProcessor p;
    loadFactoryKit(p);
    p.prepareToPlay(kRate, kBlock);
    runBlocks(state, p);
}
BENCHMARK(BM_StoppedAndSilent);

// The same with all sixteen output pairs on: the quiet block writes them all.
void BM_StoppedAndSilentOnSixteenOutputs(benchmark::State& state)
{
    KIVStudioProcessor p;
    loadFactoryKit(p);
    for (int bus = 0; bus < p.getBusCount(false); ++bus)
        p.getBus(false, bus)->enable(true);
    p.prepareToPlay(kRate, kBlock);
    runBlocks(state, p);
}
BENCHMARK(BM_StoppedAndSilentOnSixteenOutputs);

// The ten seconds after a stop: the groove played into the room and a delay,
// whose tails ring on and then go quiet; per sample of those ten seconds.
void BM_TenSecondsAfterAStopWithEffectTails(benchmark::State& state)
{
    KIVStudioProcessor p;
    loadFactoryKit(p);
    p.prepareToPlay(kRate, kBlock);
    auto& settings = p.settings;
    settings.send[0] = true; // the kick into the room
    settings.select[0] = 0;
    settings.fxEdit2[0] = 90;
    settings.send[9] = true; // S1 into a free delay
    settings.select[9] = 1;
    settings.fxType[1] = 2;
    settings.fxEdit1[1] = 60;
    settings.fxEdit2[1] = 90;
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), kBlock);
    juce::MidiBuffer midi;
    midi.ensureSize(1 << 16);
    const int blocks = static_cast<int>(10.0 * kRate / kBlock);
    for (auto _ : state)
    {
        state.PauseTiming();
        p.status.running = true;
        for (int b = 0; b < static_cast<int>(2.0 * kRate / kBlock); ++b)
        {
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
        }
        p.status.running = false;
        state.ResumeTiming();
        for (int b = 0; b < blocks; ++b)
        {
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
            benchmark::DoNotOptimize(buffer.getReadPointer(0));
        }
    }
    state.counters["ns_per_sample"] = benchmark::Counter(static_cast<double>(state.iterations()) * blocks * kBlock,
                                                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_TenSecondsAfterAStopWithEffectTails)->Unit(benchmark::kMillisecond);

// The commonest idle case in a project: the host reports its transport,
// stopped, to an instance with a kit loaded and nothing sounding.
void BM_HostStoppedAndSilent(benchmark::State& state)
{
    kiv::test::DawPlayHead head;
    head.playing = false;
    head.relocate(8.0);
    KIVStudioProcessor p;
    p.setPlayHead(&head);
    loadFactoryKit(p);
    p.prepareToPlay(kRate, kBlock);
    runBlocks(state, p);
}
BENCHMARK(BM_HostStoppedAndSilent);

void BM_PublishOneStoreEdit(benchmark::State& state)
{
    KIVStudioProcessor p;
    int step = 0;
    for (auto _ : state)
        p.toggleStep(4, step++ % 16);
}
BENCHMARK(BM_PublishOneStoreEdit)->Unit(benchmark::kMillisecond);

// The same edit when all 256 patterns are busy (eight pages on every track,
// every motion slot in use), committed and being edited.
void BM_PublishOneStoreEditBusyStore(benchmark::State& state)
{
    KIVStudioProcessor p;
    KIVStudioProcessorTestAccess::editStore(p,
                                            [](kiv::seq::Store& store)
                                            {
                                                for (int n = kiv::seq::kPatterns - 1; n >= 0; --n)
                                                {
                                                    store.select(n);
                                                    kiv::seq::bench::fillBusyPattern(store.editPattern());
                                                    store.write(n);
                                                }
                                            });
    int step = 0;
    for (auto _ : state)
        p.toggleStep(4, step++ % 128);
}
BENCHMARK(BM_PublishOneStoreEditBusyStore)->Unit(benchmark::kMillisecond);
} // namespace
