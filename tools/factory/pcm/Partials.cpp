/*
 * Adds decaying sines into one buffer of fixed length. Each sine comes from rotating a unit vector
 * by a constant angle per sample, so the inner loop needs no trigonometric calls.
 */
#include "tools/factory/pcm/Partials.h"

#include "tools/factory/dsp/Constants.h"

#include <cmath>

namespace kiv::factory
{
std::vector<double> renderPartials(const std::vector<Partial>& partials, double seconds, double topHz)
{
    const auto frames = static_cast<std::size_t>(seconds * sampleRate);
    std::vector<double> out(frames, 0.0);
    const std::size_t rise = static_cast<std::size_t>(0.001 * sampleRate);
    for (const Partial& p : partials)
    {
        if (p.hz >= topHz || p.hz <= 0.0 || p.level == 0.0)
            continue;
        const double w = twoPi * p.hz / sampleRate;
        const double cw = std::cos(w), sw = std::sin(w);
        // The constant is ln(1000), so after `decay` seconds the level has fallen to a thousandth
        // of its start.
        const double g = std::exp(-6.907755 / (p.decay * sampleRate)); // per-sample decay
        double c = 1.0, s = 0.0, amp = p.level;
        for (std::size_t i = 0; i < frames; ++i)
        {
            const double onset = i < rise ? static_cast<double>(i) / static_cast<double>(rise) : 1.0;
            out[i] += amp * s * onset;
            // Held apart because the next line still needs the old cosine.
            const double nc = c * cw - s * sw;
            s = s * cw + c * sw;
            c = nc;
            amp *= g;
            if (amp < 1e-7 * p.level)
                break;
        }
    }
    return out;
}
} // namespace kiv::factory
