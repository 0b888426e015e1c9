#include "tools/factory/drums/Hats.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Saturation.h"
#include "tools/factory/drums/MetalCluster.h"

#include <iterator>

namespace kiv::factory
{
namespace
{
enum class HatKind
{
    Metal, // six-square cluster
    Noise, // filtered white noise
    Ring, // two ring-modulated sines
    Shaker // noise grain with a soft attack
};

struct HatSpec
{
    HatKind kind;
    double tune; // scales the cluster's frequencies
    double attack;
    double decay;
    double bandHz;
    double highpass;
    double noise; // white noise added to the metal
    double width;
    double crush;
};

constexpr HatSpec hats[] = {
    // kind          tune  attack  decay  band   hp    noise width crush
    { HatKind::Shaker, 1.00, 0.012, 0.080, 7000, 4000, 1.00, 0.3, 0 }, // the default kit's off-beat shaker
    { HatKind::Metal, 1.00, 0.0005, 0.060, 10000, 7000, 0.25, 0.2, 0 }, // the default closed hat
    { HatKind::Metal, 1.00, 0.0005, 0.550, 10000, 7000, 0.25, 0.3, 0 }, // the open hat that pairs with it
    { HatKind::Metal, 1.10, 0.0005, 0.035, 10000, 7500, 0.20, 0.2, 0 }, // tight closed
    { HatKind::Metal, 0.95, 0.0005, 0.120, 10000, 7000, 0.25, 0.2, 0 }, // loose closed
    { HatKind::Metal, 1.00, 0.0060, 0.070, 8000, 6000, 0.30, 0.2, 0 }, // pedal
    { HatKind::Metal, 1.00, 0.0005, 0.300, 10000, 7000, 0.25, 0.3, 0 }, // short open
    { HatKind::Metal, 0.90, 0.0005, 1.000, 9500, 6500, 0.30, 0.4, 0 }, // long open
    { HatKind::Noise, 1.00, 0.0005, 0.050, 11000, 8000, 1.00, 0.2, 0 }, // noise closed
    { HatKind::Noise, 1.00, 0.0005, 0.400, 11000, 8000, 1.00, 0.4, 0 }, // noise open
    { HatKind::Metal, 1.00, 0.0005, 0.070, 9000, 6000, 0.30, 0.0, 12 }, // lo-fi closed
    { HatKind::Metal, 1.00, 0.0005, 0.400, 9000, 6000, 0.30, 0.0, 12 }, // lo-fi open
    { HatKind::Metal, 0.80, 0.0005, 0.080, 7000, 4500, 0.25, 0.2, 0 }, // dark closed
    { HatKind::Metal, 0.80, 0.0005, 0.600, 7000, 4500, 0.25, 0.3, 0 }, // dark open
    { HatKind::Metal, 1.30, 0.0005, 0.050, 12000, 9000, 0.20, 0.2, 0 }, // bright closed
    { HatKind::Metal, 1.30, 0.0005, 0.450, 12000, 9000, 0.20, 0.3, 0 }, // bright open
    { HatKind::Shaker, 1.00, 0.030, 0.150, 6500, 3500, 1.00, 0.4, 0 }, // long shaker
    { HatKind::Shaker, 1.00, 0.005, 0.040, 8000, 5000, 1.00, 0.2, 0 }, // short shaker
    { HatKind::Metal, 1.05, 0.0005, 0.070, 9000, 5000, 0.70, 0.3, 0 }, // acoustic closed
    { HatKind::Metal, 1.05, 0.0005, 0.700, 9000, 5000, 0.70, 0.5, 0 }, // acoustic open
    { HatKind::Metal, 1.05, 0.0040, 0.050, 6000, 3500, 0.50, 0.2, 0 }, // acoustic pedal chick
    { HatKind::Ring, 1.00, 0.0005, 0.060, 10000, 6000, 0.30, 0.2, 0 }, // ring-modulated closed
    { HatKind::Ring, 1.00, 0.0005, 0.450, 10000, 6000, 0.30, 0.3, 0 }, // ring-modulated open
    { HatKind::Metal, 1.00, 0.0005, 0.200, 10000, 7000, 0.25, 0.3, 0 }, // half open
    { HatKind::Metal, 1.00, 0.0200, 0.350, 11000, 7500, 0.60, 0.5, 0 }, // sizzle
    { HatKind::Metal, 1.15, 0.0005, 0.250, 9000, 6000, 0.50, 0.3, 20 }, // trashy
    { HatKind::Metal, 1.00, 0.0005, 0.015, 11000, 8000, 0.20, 0.1, 0 }, // tick
    { HatKind::Shaker, 1.00, 0.002, 0.060, 9000, 6000, 1.00, 0.3, 0 }, // cabasa-like
    { HatKind::Metal, 1.00, 0.0005, 0.450, 10000, 7000, 0.30, 1.0, 0 }, // wide open
};

double hatSource(const HatSpec& h, MetalCluster& metal, Phase& ringA, Phase& ringB, double noise)
{
    switch (h.kind)
    {
        case HatKind::Metal: return metal.next() + h.noise * noise;
        case HatKind::Ring:
            return sineAt(ringA.advance(3700.0 * h.tune)) * sineAt(ringB.advance(5310.0 * h.tune)) + h.noise * noise;
        case HatKind::Noise:
        case HatKind::Shaker: return noise;
    }
    return 0.0;
}
} // namespace

int hatCount() { return static_cast<int>(std::size(hats)); }

StereoSound renderHat(int index)
{
    const HatSpec& h = hats[index];
    StereoSound sound(h.attack + h.decay * 1.1 + 0.03);
    const auto seed = 4000 + static_cast<std::uint64_t>(index) * 10;
    // The right side detunes its cluster a touch; `width` blends it in.
    MetalCluster metals[2] = { MetalCluster(h.tune, seed), MetalCluster(h.tune * 1.004, seed + 1) };
    Phase ring[2][2];
    WhiteNoise noises[2] = { WhiteNoise(seed + 2), WhiteNoise(seed + 3) };
    Biquad band[2][2], hp[2][2];
    for (int side = 0; side < 2; ++side)
        for (int stage = 0; stage < 2; ++stage)
        {
            band[side][stage].setBandpass(h.bandHz, h.kind == HatKind::Shaker ? 1.5 : 0.8);
            hp[side][stage].setHighpass(h.highpass, 0.7);
        }
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double env = attackDecay(t, h.attack, h.decay);
        double out[2];
        const double commonNoise = noises[0].next();
        const double otherNoise = noises[1].next();
        for (int side = 0; side < 2; ++side)
        {
            const double noise = side == 0 ? commonNoise : commonNoise * (1.0 - h.width) + otherNoise * h.width;
            double x = hatSource(h, metals[side], ring[side][0], ring[side][1], noise);
            for (int stage = 0; stage < 2; ++stage)
                x = hp[side][stage].process(band[side][stage].process(x));
            x *= env;
            if (h.crush > 0)
                x = crush(x, h.crush);
            out[side] = x;
        }
        // The left side is the reference; the right leans on it unless the hat is wide.
        sound.addStereo(i, out[0], out[0] * (1.0 - h.width) + out[1] * h.width);
    }
    return sound;
}
} // namespace kiv::factory
