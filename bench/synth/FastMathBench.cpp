/*
 * Compares the standard library's sine and tanh with the fastmath versions on equal arguments.
 * Each benchmark builds a table of 4096 values before timing starts and passes it with a callable
 * to one shared loop, which reports the time per call.
 */
#include "synth/FastMath.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstddef>
#include <numbers>
#include <vector>

namespace
{
using namespace kiv::synth;

// Arguments as the voices pass them: an oscillator's phase stepping through the turn,
// the drive stage's filtered signal times its scale, a shape's radian argument.
std::vector<double> phases()
{
    std::vector<double> values(4096);
    double phase = 0.0;
    for (double& value : values)
    {
        value = phase;
        // The step is below one turn, so a single subtraction keeps the phase in [0, 1): 0.9963
        // steps to 1.0086 and wraps to 0.0086.
        phase += 0.0123;
        if (phase >= 1.0)
            phase -= 1.0;
    }
    return values;
}

std::vector<double> driven()
{
    std::vector<double> values(4096);
    for (std::size_t i = 0; i < values.size(); ++i)
        values[i] = 5.0 * std::sin(0.05 * static_cast<double>(i));
    return values;
}

std::vector<double> radians()
{
    // Doubling widens the range to about -10..10, more than a full turn either side of zero.
    std::vector<double> values = driven();
    for (double& value : values)
        value *= 2.0;
    return values;
}

// Independent calls, as a voice makes them: what counts is how many fit in flight.
template <typename F>
void sweep(benchmark::State& state, const std::vector<double>& arguments, F f)
{
    for (auto _ : state)
    {
        double sum = 0.0;
        for (const double x : arguments)
            sum += f(x);
        // Using the sum keeps the compiler from dropping the calls.
        benchmark::DoNotOptimize(sum);
    }
    // Rate and invert together give seconds per call: 1000 iterations make 4096000 calls, and
    // 0.02048 s for them reads as 5 ns.
    state.counters["per_call"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(arguments.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void stdSinOfPhase(benchmark::State& state)
{
    // The table holds turns, so the scaling to radians counts towards the standard version's time.
    sweep(state, phases(), [](double p) { return std::sin(2.0 * std::numbers::pi * p); });
}
void fastSinOfPhase(benchmark::State& state) { sweep(state, phases(), fastmath::sinTwoPi); }
void stdSin(benchmark::State& state)
{
    // std::sin is overloaded, so its bare name could not settle the template's F; the lambda picks
    // the double version.
    sweep(state, radians(), [](double x) { return std::sin(x); });
}
void fastSin(benchmark::State& state) { sweep(state, radians(), fastmath::sin); }
void stdTanh(benchmark::State& state)
{
    sweep(state, driven(), [](double x) { return std::tanh(x); });
}
void fastTanh(benchmark::State& state) { sweep(state, driven(), fastmath::tanh); }
void leanSinOfPhase(benchmark::State& state) { sweep(state, phases(), fastmath::sinTwoPiLean); }
void leanTanh(benchmark::State& state) { sweep(state, driven(), fastmath::tanhLean); }

BENCHMARK(stdSinOfPhase);
BENCHMARK(fastSinOfPhase);
BENCHMARK(stdSin);
BENCHMARK(fastSin);
BENCHMARK(stdTanh);
BENCHMARK(fastTanh);
BENCHMARK(leanSinOfPhase);
BENCHMARK(leanTanh);
} // namespace
