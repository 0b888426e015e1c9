#include "tools/factory/drums/Claps.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Random.h"
#include "tools/factory/dsp/Saturation.h"

#include <array>
#include <iterator>

namespace kiv::factory
{
namespace
{
struct ClapSpec
{
    int bursts; // separate hands before the tail; 0 makes a finger snap
    double spacing; // seconds between bursts
    double jitter; // random spread of that spacing
    double burstDecay;
    double tailDecay;
    double bandHz;
    double q;
    double highpass;
    double width; // 0 mono, 1 each side with its own timing and noise
    double drive;
    double crush;
};

constexpr ClapSpec claps[] = {
    // bursts spacing jitter bDec  tDec  band  q    hp   width drive crush
    { 4, 0.011, 0.003, 0.012, 0.22, 1200, 1.4, 500, 0.4, 1.0, 0 }, // the default kit's clap
    { 3, 0.010, 0.000, 0.010, 0.18, 1000, 1.2, 400, 0.2, 1.0, 0 }, // analogue
    { 4, 0.008, 0.002, 0.009, 0.25, 1400, 1.6, 700, 0.3, 1.5, 0 }, // bright analogue
    { 3, 0.006, 0.001, 0.007, 0.09, 1500, 1.8, 600, 0.2, 1.0, 0 }, // tight
    { 5, 0.012, 0.004, 0.014, 0.45, 1100, 1.2, 400, 0.9, 1.0, 0 }, // big room
    { 4, 0.010, 0.003, 0.012, 0.20, 900, 1.0, 300, 0.2, 2.0, 20 }, // lo-fi
    { 9, 0.006, 0.006, 0.020, 0.35, 1300, 0.9, 400, 1.0, 1.0, 0 }, // group of hands
    { 0, 0.000, 0.000, 0.000, 0.05, 2100, 4.0, 800, 0.1, 1.0, 0 }, // finger snap
    { 0, 0.000, 0.000, 0.000, 0.03, 2900, 5.0, 1200, 0.1, 1.0, 0 }, // bright snap
    { 4, 0.009, 0.002, 0.010, 0.15, 2000, 1.6, 900, 0.4, 1.0, 0 }, // high
    { 4, 0.013, 0.003, 0.015, 0.30, 800, 1.0, 250, 0.4, 1.5, 0 }, // low and fat
    { 2, 0.015, 0.000, 0.010, 0.12, 1100, 1.3, 400, 0.3, 1.0, 0 }, // slap
    { 2, 0.007, 0.000, 0.008, 0.06, 1500, 1.5, 600, 0.1, 1.0, 0 }, // dry
    { 6, 0.010, 0.005, 0.013, 0.60, 1200, 1.1, 400, 1.0, 1.0, 0 }, // wide and long
    { 4, 0.010, 0.002, 0.011, 0.20, 1300, 1.5, 500, 0.3, 5.0, 0 }, // distorted
};

// One side of a clap: a train of bursts whose onsets are drawn once per side.
double clapEnvelope(double t, const ClapSpec& c, const std::array<double, 12>& onsets)
{
    double env = 0.0;
    for (int b = 0; b < c.bursts; ++b)
        if (t >= onsets[static_cast<std::size_t>(b)])
            env += decay60(t - onsets[static_cast<std::size_t>(b)], c.burstDecay);
    const double last = onsets[static_cast<std::size_t>(c.bursts - 1)];
    if (t >= last)
        env += 0.7 * decay60(t - last, c.tailDecay);
    return env;
}

StereoSound renderSnap(const ClapSpec& c, int index)
{
    StereoSound sound(c.tailDecay * 1.2 + 0.05);
    WhiteNoise noise(3000 + static_cast<std::uint64_t>(index));
    Biquad band, hp;
    band.setBandpass(c.bandHz, c.q);
    hp.setHighpass(c.highpass, 0.7);
    Phase ring;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // The skin's crack plus the short ring of the cupped palm.
        const double crack = band.process(hp.process(noise.next())) * decay60(t, c.tailDecay) * 4.0;
        const double palm = 0.3 * sineAt(ring.advance(c.bandHz * 0.62)) * decay60(t, c.tailDecay * 0.6);
        sound.add(i, crack + palm, 0.0);
    }
    return sound;
}
} // namespace

int clapCount() { return static_cast<int>(std::size(claps)); }

StereoSound renderClap(int index)
{
    const ClapSpec& c = claps[index];
    if (c.bursts == 0)
        return renderSnap(c, index);

    Random timing(3100 + static_cast<std::uint64_t>(index));
    std::array<std::array<double, 12>, 2> onsets {};
    for (auto& side : onsets)
    {
        double at = 0.0;
        for (int b = 0; b < c.bursts; ++b)
        {
            side[static_cast<std::size_t>(b)] = at;
            at += c.spacing + c.jitter * timing.uniform();
        }
    }
    // Blend each side's timing toward the other's by the width.
    for (int b = 0; b < c.bursts; ++b)
    {
        const auto k = static_cast<std::size_t>(b);
        onsets[1][k] = onsets[0][k] + (onsets[1][k] - onsets[0][k]) * c.width;
    }

    const double length = onsets[0][static_cast<std::size_t>(c.bursts - 1)] + c.tailDecay * 1.1 + 0.05;
    StereoSound sound(length);
    WhiteNoise common(3200 + static_cast<std::uint64_t>(index));
    WhiteNoise other(3300 + static_cast<std::uint64_t>(index));
    std::array<Biquad, 2> band, hp;
    for (std::size_t side = 0; side < 2; ++side)
    {
        band[side].setBandpass(c.bandHz, c.q);
        hp[side].setHighpass(c.highpass, 0.7);
    }
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double n = common.next();
        const double m = other.next();
        double out[2];
        for (std::size_t side = 0; side < 2; ++side)
        {
            const double source = side == 0 ? n : n * (1.0 - c.width) + m * c.width;
            double x = band[side].process(hp[side].process(source)) * clapEnvelope(t, c, onsets[side]) * 3.0;
            x = drive(x, c.drive);
            if (c.crush > 0)
                x = crush(x, c.crush);
            out[side] = x;
        }
        sound.addStereo(i, out[0], out[1]);
    }
    return sound;
}
} // namespace kiv::factory
