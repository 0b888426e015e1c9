#include "seq/StoreCodec.h"
#include "seq/Store.h"

#include "BusyPattern.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace
{

using namespace kiv::seq;

// All 256 patterns busy (every step of every part, all motion slots), each
// with its own tempo, and the selected one edited.
std::unique_ptr<Store> fullStore()
{
    auto store = std::make_unique<Store>();
    for (int p = 0; p < kPatterns; ++p)
    {
        Pattern& edit = store->editPattern();
        edit = Pattern {};
        kiv::seq::bench::fillBusyPattern(edit);
        edit.tempo = 60.0 + 0.75 * p;
        store->write(p);
    }
    store->select(100);
    store->editPattern().setSwing(70);
    return store;
}

void BM_EncodeFullStore(benchmark::State& state)
{
    const auto store = fullStore();
    std::size_t bytes = 0;
    for (auto _ : state)
    {
        const std::vector<std::uint8_t> block = encodePatternStore(*store);
        bytes = block.size();
        benchmark::DoNotOptimize(block.data());
    }
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(bytes));
    state.counters["bytes"] = double(bytes);
}
BENCHMARK(BM_EncodeFullStore)->Unit(benchmark::kMillisecond);

// Includes building the fresh store (two arrays of 256 patterns) that the
// decoder fills before swapping it in.
void BM_DecodeFullStore(benchmark::State& state)
{
    const std::vector<std::uint8_t> block = encodePatternStore(*fullStore());
    Store target;
    bool ok = true;
    for (auto _ : state)
        ok = decodePatternStore(block.data(), block.size(), target) && ok;
    if (! ok || block.empty())
        state.SkipWithError("the block did not decode");
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size()));
    state.counters["bytes"] = double(block.size());
}
BENCHMARK(BM_DecodeFullStore)->Unit(benchmark::kMillisecond);

// A block refused at its CRC: the cost of turning away damaged bytes.
void BM_DecodeRefusedAtCrc(benchmark::State& state)
{
    std::vector<std::uint8_t> block = encodePatternStore(*fullStore());
    block[block.size() / 2] ^= 1;
    Store target;
    for (auto _ : state)
        benchmark::DoNotOptimize(decodePatternStore(block.data(), block.size(), target));
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(block.size()));
    state.counters["bytes"] = double(block.size());
}
BENCHMARK(BM_DecodeRefusedAtCrc)->Unit(benchmark::kMillisecond);

} // namespace
