#pragma once

#include "tools/factory/dsp/Constants.h"
#include "tools/factory/pcm/LoopTiming.h"
#include "tools/factory/pcm/RenderedWave.h"

#include <cmath>

#include <cstddef>
#include <vector>

namespace kiv::factory
{
// A wave that plays `lead` frames of attack and then repeats `loop` for as long as the
// key is held. The lead is the loop's own material leading into its first frame (so the
// join is seamless), shaped by a rise of `riseSeconds`; `transient` (may be empty) is
// added on top of the lead, e.g. a key click or a bright onset.
RenderedWave leadIntoLoop(const std::vector<double>& loop, std::size_t lead, double riseSeconds,
                          const std::vector<double>& transient = {});

// Makes a loop seamless after filtering: runs `process` over the loop several times in a
// row, so every filter state at the loop's end matches its start, and keeps the last pass.
template <typename Process>
std::vector<double> cyclicFilter(const std::vector<double>& loop, Process&& process, int passes = 3)
{
    std::vector<double> out(loop.size());
    for (int pass = 0; pass < passes; ++pass)
        for (std::size_t i = 0; i < loop.size(); ++i)
            out[i] = process(loop[i], i);
    return out;
}
} // namespace kiv::factory

namespace kiv::factory
{
// A wave made from a signal that is periodic over the loop: `at(t, sinceOnset)` is called
// with t from -lead to the loop length (seconds, 0 = loop start) and the time since the
// note began. The signal must stop depending on sinceOnset once the lead is over, and all
// its frequencies must be multiples of the timing's cycleHz.
template <typename Signal>
RenderedWave sustained(const LoopTiming& timing, std::size_t lead, Signal&& at)
{
    RenderedWave wave;
    wave.samples.resize(lead + timing.frames);
    for (std::size_t i = 0; i < wave.samples.size(); ++i)
    {
        const double t = (static_cast<double>(i) - static_cast<double>(lead)) / sampleRate;
        wave.samples[i] = at(t, static_cast<double>(i) / sampleRate);
    }
    wave.loopStart = static_cast<std::uint32_t>(lead);
    wave.loopEnd = static_cast<std::uint32_t>(lead + timing.frames);
    return wave;
}

// 1 at the onset falling to exactly 0 at `end` seconds, roughly exponential with `tau`.
inline double settle(double sinceOnset, double end, double tau)
{
    if (sinceOnset >= end)
        return 0.0;
    const double floor = std::exp(-end / tau);
    return (std::exp(-sinceOnset / tau) - floor) / (1.0 - floor);
}

// 0 at the onset rising smoothly to exactly 1 at `end` seconds.
inline double rise(double sinceOnset, double end)
{
    if (sinceOnset >= end)
        return 1.0;
    const double x = sinceOnset / end;
    return x * x * (3.0 - 2.0 * x);
}
} // namespace kiv::factory
