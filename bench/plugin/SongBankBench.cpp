// Publishing the song bank in the plug-in: the snapshot the audio thread plays,
// with every song laid out (timeline and automation plan) off the audio thread.
#include <benchmark/benchmark.h>

#include "bench/song/BusySong.h"
#include "plugin/KIVStudioProcessor.h"

#include <memory>

namespace
{
using namespace kiv::song;

// 256 positions over patterns 0..3 and 20000 events spread across them:
// knob moves on several knobs, hits, notes, mutes, tempo changes and keys.
std::unique_ptr<Bank> busyBank(int variant)
{
    auto bank = std::make_unique<Bank>();
    for (int i = 0; i < kSongs; ++i)
        bank->songs[std::size_t(i)] = bench::busySong(4, 100.0 + variant + i);
    bank->edit = bank->songs[0];
    return bank;
}

// A restore, or the first publication: all 64 busy songs are laid out anew
// (each iteration's bank differs from the last in every song).
void BM_PublishWholeSongBank(benchmark::State& state)
{
    KIVStudioProcessor p;
    const std::unique_ptr<Bank> banks[2] = { busyBank(0), busyBank(1) };
    int turn = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        Bank copy = *banks[turn++ % 2];
        state.ResumeTiming();
        p.replaceSongs(std::move(copy));
    }
}
BENCHMARK(BM_PublishWholeSongBank)->Unit(benchmark::kMillisecond);

// The editor publishing one edited song: the 63 others are shared with the
// snapshot before.
void BM_PublishOneSongEdit(benchmark::State& state)
{
    KIVStudioProcessor p;
    auto bank = busyBank(0);
    p.replaceSongs(*bank);
    int turn = 0;
    for (auto _ : state)
    {
        state.PauseTiming();
        bank->edit.tempo = 100.0 + turn++ % 50;
        Bank copy = *bank;
        state.ResumeTiming();
        p.replaceSongs(std::move(copy));
    }
}
BENCHMARK(BM_PublishOneSongEdit)->Unit(benchmark::kMillisecond);
} // namespace
