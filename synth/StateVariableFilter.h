#pragma once

#include <cmath>

namespace kiv::synth
{
// Two-integrator state-variable filter with trapezoidal integration.
struct StateVariableFilter
{
    // States this small are inaudible; dropping them keeps the integrators out of denormals.
    static constexpr double denormalFloor = 1e-20;

    // The filter for one gain g = tan(pi * fc / rate) and damping k, solved for each output
    // and next state as a weighted sum of the input and the two states. A sample's states
    // then follow from the last ones through a multiply and two adds, rather than through
    // a division and five dependent operations; the gain holds still over most spans, so
    // the one division here is seldom made.
    struct Coefficients
    {
        double k;
        double bandIn, bandS1, bandS2;
        double lowIn, lowS1, lowS2;
        double s1In, s1S1, s1S2;
        double s2In, s2S1, s2S2;
    };

    static Coefficients coefficients(double g, double k)
    {
        // band = h (g (x - s2) + s1) and low = s2 + g band; the states go to 2 band - s1
        // and 2 low - s2.
        const double h = 1.0 / (1.0 + g * (g + k));
        const double hg = h * g;
        const double hgg = hg * g;
        return {
            k, hg, h, -hg, hgg, hg, 1.0 - hgg, 2.0 * hg, 2.0 * h - 1.0, -2.0 * hg, 2.0 * hgg, 2.0 * hg, 1.0 - 2.0 * hgg
        };
    }

    double s1 = 0.0;
    double s2 = 0.0;

    // One sample through the filter. Type 0 low-, 1 high-, 2 band-pass, 3 band-pass added
    // to the input. A state that has gone non-finite (from an absurd input) is cleared and
    // the sample gives 0. Inline so that the per-sample voice and its span loops run the
    // same code (forced, as the span loops grow past what GCC inlines by itself).
    [[gnu::always_inline]] double process(double input, const Coefficients& c, int type)
    {
        const double band = c.bandIn * input + (c.bandS1 * s1 + c.bandS2 * s2);
        const double low = c.lowIn * input + (c.lowS1 * s1 + c.lowS2 * s2);
        const double next1 = c.s1In * input + (c.s1S1 * s1 + c.s1S2 * s2);
        const double next2 = c.s2In * input + (c.s2S1 * s1 + c.s2S2 * s2);
        s1 = flushTiny(next1);
        s2 = flushTiny(next2);
        if (! std::isfinite(s1) || ! std::isfinite(s2))
        {
            reset();
            return 0.0;
        }

        switch (type)
        {
            case 0: return low;
            case 1: return input - c.k * band - low;
            case 2: return band;
            case 3: return input + band;
            default: return low;
        }
    }

    double process(double input, double g, double k, int type) { return process(input, coefficients(g, k), type); }

    void reset()
    {
        s1 = 0.0;
        s2 = 0.0;
    }

private:
    static double flushTiny(double value) { return std::abs(value) < denormalFloor ? 0.0 : value; }
};
} // namespace kiv::synth
