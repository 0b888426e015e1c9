/*
 * Sums sine harmonics into one stored cycle and reads it back at any phase by interpolation. The
 * free functions prepare the amplitude list beforehand: one counts the harmonics that fit, others
 * give their levels, and taperTop softens the upper end. Limiting the list is what keeps the wave
 * band-limited, since the constructor renders whatever it is given.
 */
#include "tools/factory/pcm/HarmonicTable.h"

#include "tools/factory/dsp/Constants.h"

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
HarmonicTable::HarmonicTable(const std::vector<double>& amplitudes, const std::vector<double>& phases)
    : table(static_cast<std::size_t>(size) + 3, 0.0)
{
    std::vector<double> sines(amplitudes.size()), cosines(amplitudes.size());
    for (std::size_t k = 0; k < amplitudes.size(); ++k)
    {
        const double phase = k < phases.size() ? phases[k] : 0.0;
        // Splits a * sin(kx + p) into a * cos(p) * sin(kx) + a * sin(p) * cos(kx), so the inner
        // loop needs no trigonometry per harmonic.
        sines[k] = amplitudes[k] * std::cos(twoPi * phase);
        cosines[k] = amplitudes[k] * std::sin(twoPi * phase);
    }
    for (int i = 0; i < size; ++i)
    {
        const double x = twoPi * i / size;
        const double c1 = std::cos(x), s1 = std::sin(x);
        // e^{ikx} by repeated rotation: one complex multiply per harmonic.
        double c = c1, s = s1, sum = 0.0;
        for (std::size_t k = 0; k < amplitudes.size(); ++k)
        {
            sum += sines[k] * s + cosines[k] * c;
            const double nc = c * c1 - s * s1;
            s = s * c1 + c * s1;
            c = nc;
        }
        table[static_cast<std::size_t>(i) + 1] = sum;
    }
    // Copies the cycle's last sample to the front and its first two to the end, so interpolation
    // near the seam reads its neighbours without wrapping. The main loop must have filled the
    // cycle first.
    table[0] = table[size];
    table[static_cast<std::size_t>(size) + 1] = table[1];
    table[static_cast<std::size_t>(size) + 2] = table[2];
}

double HarmonicTable::at(double phase) const
{
    const double p = (phase - std::floor(phase)) * size;
    const auto i = static_cast<std::size_t>(p);
    const double t = p - static_cast<double>(i);
    // table[i + 1] holds position i; Catmull-Rom over positions i-1 .. i+2.
    const double y0 = table[i], y1 = table[i + 1], y2 = table[i + 2], y3 = table[i + 3];
    return y1 + 0.5 * t * (y2 - y0 + t * (2.0 * y0 - 5.0 * y1 + 4.0 * y2 - y3 + t * (3.0 * (y1 - y2) + y3 - y0)));
}

std::vector<double> sawHarmonics(int count)
{
    std::vector<double> a(static_cast<std::size_t>(count));
    for (int k = 1; k <= count; ++k)
        a[static_cast<std::size_t>(k - 1)] = 1.0 / k;
    return a;
}

std::vector<double> squareHarmonics(int count)
{
    std::vector<double> a(static_cast<std::size_t>(count), 0.0);
    for (int k = 1; k <= count; k += 2)
        a[static_cast<std::size_t>(k - 1)] = 1.0 / k;
    return a;
}

std::vector<double> pulseHarmonics(int count, double width)
{
    std::vector<double> a(static_cast<std::size_t>(count));
    // Signs are kept: width 0.5 gives 1, 0, -1/3, 0, 1/5, whereas squareHarmonics has all odd
    // terms positive.
    for (int k = 1; k <= count; ++k)
        a[static_cast<std::size_t>(k - 1)] = std::sin(std::numbers::pi * k * width) / k;
    return a;
}

std::vector<double> triangleHarmonics(int count)
{
    std::vector<double> a(static_cast<std::size_t>(count), 0.0);
    // Odd harmonics alternate in sign: 1, -1/9, 1/25.
    for (int k = 1; k <= count; k += 2)
        a[static_cast<std::size_t>(k - 1)] = ((k / 2) % 2 == 0 ? 1.0 : -1.0) / (k * k);
    return a;
}

int harmonicsBelow(double fundamentalHz, double topHz)
{
    return std::max(1, static_cast<int>(std::floor(topHz / fundamentalHz)));
}

void taperTop(std::vector<double>& amplitudes)
{
    const std::size_t n = amplitudes.size();
    if (n < 5)
        return;
    const std::size_t start = n - n / 5;
    for (std::size_t k = start; k < n; ++k)
    {
        // The offsets of one keep x strictly between 0 and 1: with ten harmonics the last two are
        // scaled by 0.75 and 0.25.
        const double x = static_cast<double>(k - start + 1) / static_cast<double>(n - start + 1);
        amplitudes[k] *= 0.5 + 0.5 * std::cos(std::numbers::pi * x);
    }
}
} // namespace kiv::factory
