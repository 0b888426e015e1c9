// The instrument's audio path on its own, without JUCE or a plug-in wrapper:
// nanoseconds per output sample at 48 kHz in 512-sample blocks, on the
// factory kit. The plug-in's own figures (bench/plugin) add the adapter.
#include <benchmark/benchmark.h>

#include "core/Instrument.h"
#include "drum/Bank.h"
#include "seq/Store.h"

#include <array>
#include <memory>
#include <vector>

namespace
{
constexpr double kRate = 48000.0;
constexpr int kBlock = 512;

struct Rig
{
    Rig()
    {
        instrument.prepare(kRate);
        bank->loadFolder(KIV_FACTORY_DIR "/Factory Kit");
        for (auto& channel : buffers)
            channel.assign(kBlock, 0.0f);
    }

    void stepsOn(int part, std::initializer_list<int> steps)
    {
        auto& edit = store->editPattern();
        for (const int step : steps)
            edit.setStep(part, step, true, 60, 75);
        store->write(0);
    }

    void run(benchmark::State& state)
    {
        std::array<float*, 4> pointers { buffers[0].data(), buffers[1].data(), buffers[2].data(), buffers[3].data() };
        kiv::core::BlockContext context;
        context.samples = kBlock;
        context.store = store.get();
        context.drumBank = { bank.get(), 1 };
        std::int64_t samples = 0;
        for (auto _ : state)
        {
            kiv::core::MidiInputSpan none;
            instrument.process(context, { pointers.data(), 4 }, none);
            benchmark::DoNotOptimize(buffers[0].data());
            samples += kBlock;
        }
        state.counters["ns_per_sample"] =
            benchmark::Counter(static_cast<double>(samples), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    }

    kiv::core::Instrument instrument;
    std::unique_ptr<kiv::seq::Store> store = std::make_unique<kiv::seq::Store>();
    std::shared_ptr<kiv::drum::Bank> bank = std::make_shared<kiv::drum::Bank>();
    std::array<std::vector<float>, 4> buffers;
};

// The groove a new instance plays: four on the floor, backbeat, eighth hats, a line on S1.
void BM_CoreDefaultGroove(benchmark::State& state)
{
    Rig rig;
    rig.stepsOn(0, { 0, 4, 8, 12 });
    rig.stepsOn(1, { 4, 12 });
    rig.stepsOn(2, { 0, 2, 4, 6, 8, 10, 12, 14 });
    rig.stepsOn(9, { 0, 3, 7, 10 });
    rig.instrument.status.running = true;
    rig.run(state);
}
BENCHMARK(BM_CoreDefaultGroove);

void BM_CoreNineDrumPartsEveryStep(benchmark::State& state)
{
    Rig rig;
    for (int part = 0; part < 9; ++part)
        rig.stepsOn(part, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15 });
    rig.instrument.status.running = true;
    rig.run(state);
}
BENCHMARK(BM_CoreNineDrumPartsEveryStep);

void BM_CoreStoppedAndSilent(benchmark::State& state)
{
    Rig rig;
    rig.stepsOn(0, { 0, 4, 8, 12 });
    rig.run(state);
}
BENCHMARK(BM_CoreStoppedAndSilent);
} // namespace
