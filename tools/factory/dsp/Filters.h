/*
 * Filters a signal one sample per call, with three designs that trade cost against flexibility.
 * Each object remembers its past samples, so every channel needs its own instance and samples must
 * arrive in order. Set the tuning before processing; retuning later changes only the coefficients
 * and keeps that memory, so a sweep continues without a restart.
 */
#pragma once

#include "tools/factory/dsp/Constants.h"

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
// One-pole low-pass; highpass() returns the complement.
class OnePole
{
public:
    explicit OnePole(double cutoff = 1000.0) { setCutoff(cutoff); }

    void setCutoff(double cutoff)
    {
        // The fraction of the remaining distance covered per sample, about 0.13 at 1000 Hz. The
        // clamp keeps it between 0 and 1.
        coefficient = 1.0 - std::exp(-twoPi * std::clamp(cutoff, 1.0, sampleRate * 0.49) / sampleRate);
    }

    double lowpass(double x)
    {
        state += coefficient * (x - state);
        return state;
    }

    // Advances the same state as lowpass(), so call only one of the two per sample.
    double highpass(double x) { return x - lowpass(x); }

private:
    double coefficient = 0.0;
    double state = 0.0;
};

// Second-order section with the usual cookbook designs, transposed direct form II.
class Biquad
{
public:
    void setLowpass(double frequency, double q) { design(Kind::Lowpass, frequency, q, 0.0); }
    void setHighpass(double frequency, double q) { design(Kind::Highpass, frequency, q, 0.0); }
    // Unit gain at the centre frequency.
    void setBandpass(double frequency, double q) { design(Kind::Bandpass, frequency, q, 0.0); }
    void setPeak(double frequency, double q, double gainDb) { design(Kind::Peak, frequency, q, gainDb); }

    double process(double x)
    {
        // The output comes first because both delays use it, and z1 must take the old z2 before
        // that is replaced.
        const double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }

private:
    enum class Kind
    {
        Lowpass,
        Highpass,
        Bandpass,
        Peak
    };

    void design(Kind kind, double frequency, double q, double gainDb)
    {
        // Staying below half the sample rate keeps sin(w) positive, and with the floor on q that
        // keeps alpha positive and the filter stable.
        const double w = twoPi * std::clamp(frequency, 5.0, sampleRate * 0.49) / sampleRate;
        const double cw = std::cos(w);
        const double alpha = std::sin(w) / (2.0 * std::max(q, 0.05));
        double n0 = 0.0, n1 = 0.0, n2 = 0.0, d0 = 1.0, d1 = 0.0, d2 = 0.0;
        switch (kind)
        {
            case Kind::Lowpass:
                n0 = (1.0 - cw) / 2.0;
                n1 = 1.0 - cw;
                n2 = n0;
                d0 = 1.0 + alpha;
                d1 = -2.0 * cw;
                d2 = 1.0 - alpha;
                break;
            case Kind::Highpass:
                // These three sum to zero, so a constant input is removed entirely.
                n0 = (1.0 + cw) / 2.0;
                n1 = -(1.0 + cw);
                n2 = n0;
                d0 = 1.0 + alpha;
                d1 = -2.0 * cw;
                d2 = 1.0 - alpha;
                break;
            case Kind::Bandpass:
                n0 = alpha;
                n1 = 0.0;
                n2 = -alpha;
                d0 = 1.0 + alpha;
                d1 = -2.0 * cw;
                d2 = 1.0 - alpha;
                break;
            case Kind::Peak:
            {
                // Divides by 40, not 20, because a acts on both numerator and denominator and the
                // centre gain is a squared: 6 dB gives 1.41 and a gain of about 2.
                const double a = std::pow(10.0, gainDb / 40.0);
                n0 = 1.0 + alpha * a;
                n1 = -2.0 * cw;
                n2 = 1.0 - alpha * a;
                d0 = 1.0 + alpha / a;
                d1 = -2.0 * cw;
                d2 = 1.0 - alpha / a;
                break;
            }
        }
        b0 = n0 / d0;
        b1 = n1 / d0;
        b2 = n2 / d0;
        a1 = d1 / d0;
        a2 = d2 / d0;
    }

    // Until a design is set, these pass the input through unchanged.
    double b0 = 1.0, b1 = 0.0, b2 = 0.0, a1 = 0.0, a2 = 0.0;
    double z1 = 0.0, z2 = 0.0;
};

// Trapezoidal state-variable filter; cheap to retune every sample for filter sweeps.
class StateVariable
{
public:
    struct Output
    {
        double low;
        double band;
        double high;
    };

    void set(double frequency, double q)
    {
        // The tangent corrects the frequency warping of the trapezoidal rule; the clamp keeps it
        // clear of the pole at half the sample rate.
        g = std::tan(std::numbers::pi * std::clamp(frequency, 5.0, sampleRate * 0.45) / sampleRate);
        k = 1.0 / std::max(q, 0.05);
        // Solves the feedback loop in advance, so process() needs no division.
        a1 = 1.0 / (1.0 + g * (g + k));
    }

    Output process(double x)
    {
        const double v3 = x - ic2;
        const double v1 = a1 * ic1 + g * a1 * v3;
        const double v2 = ic2 + g * v1;
        // Both states update only after v1 and v2 are known. At the tuned frequency, low and band
        // reach about q times the input.
        ic1 = 2.0 * v1 - ic1;
        ic2 = 2.0 * v2 - ic2;
        return { v2, v1, x - k * v1 - v2 };
    }

private:
    double g = 0.1;
    double k = 1.4;
    double a1 = 1.0;
    double ic1 = 0.0;
    double ic2 = 0.0;
};
} // namespace kiv::factory
