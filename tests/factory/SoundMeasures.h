/*
 * Reduces one channel of samples to single figures that tests can compare: brightness, decay,
 * loudness, peak, offset and pitch. The spectral measure goes through the FFT, decay and loudness
 * share the 10 ms RMS envelope, and pitch is found directly in the time domain. Nothing is kept
 * between calls, and an empty channel gives 0 from each measure.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstddef>
#include <vector>

// In-place radix-2 FFT; the size must be a power of two.
inline void fft(std::vector<std::complex<double>>& a)
{
    const std::size_t n = a.size();
    // Puts the input in bit-reversed order, which the in-place passes below need. j counts with
    // its carry running from the top bit down: for n = 8 it goes 4, 2, 6, 1, 5, 3, 7.
    for (std::size_t i = 1, j = 0; i < n; ++i)
    {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1)
            j ^= bit;
        j ^= bit;
        // Each pair is met twice, so swapping only when i < j keeps the second visit from undoing
        // the first.
        if (i < j)
            std::swap(a[i], a[j]);
    }
    // Each pass joins neighbouring transforms of len / 2 into one of len, until a single one spans
    // the whole input.
    for (std::size_t len = 2; len <= n; len <<= 1)
    {
        const std::complex<double> step = std::polar(1.0, -2.0 * 3.14159265358979 / static_cast<double>(len));
        for (std::size_t i = 0; i < n; i += len)
        {
            std::complex<double> w = 1.0;
            for (std::size_t k = 0; k < len / 2; ++k, w *= step)
            {
                const std::complex<double> u = a[i + k], v = a[i + k + len / 2] * w;
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
        }
    }
}

// Magnitude-weighted mean frequency (Hz) of the first 8192 frames, Hann-windowed and
// zero-padded: the body of a sound, not only its attack.
inline double spectralCentroid(const std::vector<float>& x, double rate)
{
    constexpr std::size_t size = 8192;
    // The window spans the frames really present, so a short sound fades out at its own end before
    // the zeros begin.
    const std::size_t n = std::min(size, x.size());
    std::vector<std::complex<double>> a(size, 0.0);
    for (std::size_t i = 0; i < n; ++i)
        a[i] = static_cast<double>(x[i])
               * (0.5 - 0.5 * std::cos(2.0 * 3.14159265358979 * static_cast<double>(i) / static_cast<double>(n)));
    fft(a);
    double weighted = 0.0, total = 0.0;
    // Bin 0 is left out because an offset would add to the total and pull the mean down; the bins
    // from size / 2 up mirror the lower ones for real input.
    for (std::size_t bin = 1; bin < size / 2; ++bin)
    {
        const double magnitude = std::abs(a[bin]);
        weighted += magnitude * static_cast<double>(bin) * rate / static_cast<double>(size);
        total += magnitude;
    }
    return total > 0.0 ? weighted / total : 0.0;
}

// RMS envelope in 10 ms blocks.
inline std::vector<double> rmsEnvelope(const std::vector<float>& x, double rate)
{
    // 441 frames at 44100 Hz. The rate must be at least 100, or the block is 0 and the loop never
    // advances.
    const auto block = static_cast<std::size_t>(rate * 0.01);
    std::vector<double> env;
    // An incomplete last block is dropped, so a sound under 10 ms has an empty envelope.
    for (std::size_t start = 0; start + block <= x.size(); start += block)
    {
        double sum = 0.0;
        for (std::size_t i = start; i < start + block; ++i)
            sum += static_cast<double>(x[i]) * x[i];
        env.push_back(std::sqrt(sum / static_cast<double>(block)));
    }
    return env;
}

// Seconds from the loudest 10 ms until the level has fallen 40 dB below it.
inline double decayTime(const std::vector<float>& x, double rate)
{
    const std::vector<double> env = rmsEnvelope(x, rate);
    if (env.empty())
        return 0.0;
    const auto loudest = static_cast<std::size_t>(std::max_element(env.begin(), env.end()) - env.begin());
    // Stays at the end if the level never falls far enough, so a sustained or silent sound reports
    // the time left from its loudest block.
    std::size_t end = env.size();
    // A factor of 0.01 in amplitude is -40 dB. With the loudest block at 3 and the first quiet one
    // at 28, the result is 0.25 s.
    for (std::size_t i = loudest; i < env.size(); ++i)
        if (env[i] < env[loudest] * 0.01)
        {
            end = i;
            break;
        }
    return static_cast<double>(end - loudest) * 0.01;
}

inline double loudestBlock(const std::vector<float>& x, double rate)
{
    const std::vector<double> env = rmsEnvelope(x, rate);
    return env.empty() ? 0.0 : *std::max_element(env.begin(), env.end());
}

inline double peakOf(const std::vector<float>& x)
{
    double peak = 0.0;
    for (float v : x)
        peak = std::max(peak, static_cast<double>(std::fabs(v)));
    return peak;
}

inline double meanOf(const std::vector<float>& x)
{
    double sum = 0.0;
    for (float v : x)
        sum += v;
    return x.empty() ? 0.0 : sum / static_cast<double>(x.size());
}

// Fundamental (Hz) of x[start, start + length) by normalised autocorrelation, searched
// within a fifth either side of `expectedHz` and refined between lags.
inline double pitchNear(const std::vector<float>& x, std::size_t start, std::size_t length, double rate,
                        double expectedHz)
{
    const double period = rate / expectedHz;
    // For 440 Hz at 44100 the period is 100.2 frames and the lags run from 66 to 152. Half and
    // double the period stay outside, so an octave error can't win.
    const auto lowLag = static_cast<std::size_t>(period / 1.5);
    const auto highLag = static_cast<std::size_t>(period * 1.5) + 2;
    // The refinement reads one lag past highLag, so the last index touched is start + length +
    // highLag. Too short an input returns 0.
    if (start + length + highLag + 1 > x.size())
        return 0.0;
    auto correlation = [&](std::size_t lag)
    {
        double xy = 0.0, xx = 0.0, yy = 0.0;
        for (std::size_t i = start; i < start + length; ++i)
        {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        // Dividing by the energy of both stretches keeps a decaying sound from favouring short
        // lags.
        return xx > 0.0 && yy > 0.0 ? xy / std::sqrt(xx * yy) : 0.0;
    };
    std::size_t best = lowLag;
    // Below the lowest possible correlation of -1, so the first lag is always taken.
    double bestValue = -2.0;
    for (std::size_t lag = lowLag; lag <= highLag; ++lag)
    {
        const double c = correlation(lag);
        if (c > bestValue)
        {
            bestValue = c;
            best = lag;
        }
    }
    const double a = correlation(best - 1), b = bestValue, c = correlation(best + 1);
    const double denominator = a - 2.0 * b + c;
    // Vertex of the parabola through the three points. With 0.90, 1.00 and 0.96 around lag 100 the
    // shift is 0.5 x -0.06 / -0.14 = 0.21, giving 440.1 Hz where the whole lag gives 441.
    const double shift = denominator != 0.0 ? 0.5 * (a - c) / denominator : 0.0;
    return rate / (static_cast<double>(best) + shift);
}
