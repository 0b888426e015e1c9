#include "tools/factory/drums/Cymbals.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Modal.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Saturation.h"
#include "tools/factory/drums/MetalCluster.h"

#include <iterator>

namespace kiv::factory
{
namespace
{
struct CymbalSpec
{
    double tune;
    double decay; // the wash
    double brightDecay; // the top band, shorter
    double bodyHz; // centre of the wash band
    double highpass;
    double noise; // noise share of the wash
    double ping; // stick ping level (rides)
    double bell; // bell partial level
    double bellHz;
    double drive; // trashy chinas
    double swell; // attack in seconds (reverse and swelled cymbals)
    double width;
};

constexpr CymbalSpec cymbals[] = {
    // tune decay bright body  hp    noise ping bell bellHz drive swell width
    { 1.00, 2.2, 0.8, 5500, 2500, 0.50, 0.0, 0.0, 0, 0.0, 0.0, 0.7 }, // the default kit's crash
    { 1.05, 2.4, 0.5, 6000, 3500, 0.15, 0.8, 0.25, 740, 0.0, 0.0, 0.4 }, // the default kit's ride
    { 0.95, 2.6, 1.0, 5000, 2200, 0.55, 0.0, 0.0, 0, 0.0, 0.0, 0.8 }, // big crash
    { 1.10, 1.6, 0.6, 6500, 3000, 0.45, 0.0, 0.0, 0, 0.0, 0.0, 0.6 }, // thin crash
    { 0.85, 2.4, 0.9, 4500, 2000, 0.60, 0.0, 0.0, 0, 0.0, 0.0, 0.7 }, // dark crash
    { 1.20, 0.8, 0.3, 7000, 3500, 0.40, 0.0, 0.0, 0, 0.0, 0.0, 0.5 }, // splash
    { 0.90, 2.0, 0.7, 3500, 1800, 0.40, 0.0, 0.0, 0, 4.0, 0.0, 0.6 }, // china
    { 1.00, 2.8, 0.6, 5500, 3000, 0.10, 1.0, 0.30, 680, 0.0, 0.0, 0.3 }, // dry ride
    { 1.00, 2.5, 0.4, 5000, 2500, 0.10, 0.3, 1.00, 820, 0.0, 0.0, 0.2 }, // ride bell
    { 0.95, 2.8, 0.8, 5000, 2500, 0.45, 0.5, 0.15, 700, 0.0, 0.0, 0.6 }, // crash-ride
    { 1.00, 2.8, 1.2, 6000, 3000, 0.70, 0.3, 0.0, 0, 0.0, 0.0, 0.8 }, // sizzle ride
    { 1.00, 1.4, 0.6, 5500, 2500, 0.50, 0.0, 0.0, 0, 0.0, 1.4, 0.8 }, // reverse crash
    { 1.10, 1.0, 0.5, 6000, 3000, 0.50, 0.0, 0.0, 0, 0.0, 0.6, 0.7 }, // swelled splash
    { 1.30, 1.2, 0.4, 8000, 5000, 0.30, 0.2, 0.0, 0, 0.0, 0.0, 0.5 }, // analogue cymbal, high
    { 0.80, 2.6, 1.2, 4000, 1800, 0.50, 0.0, 0.0, 0, 1.5, 0.0, 0.9 }, // gong-like crash
    { 1.00, 0.5, 0.2, 6000, 3500, 0.40, 0.0, 0.0, 0, 0.0, 0.0, 0.5 }, // choked crash
    { 1.15, 2.0, 0.5, 7000, 4000, 0.20, 0.6, 0.50, 950, 0.0, 0.0, 0.3 }, // small ride with bell
    { 0.90, 1.8, 0.6, 3000, 1500, 0.60, 0.0, 0.0, 0, 6.0, 0.0, 0.8 }, // trash stack
    { 1.00, 2.4, 0.8, 5500, 2500, 0.90, 0.0, 0.0, 0, 0.0, 0.0, 1.0 }, // noise crash
    { 1.05, 1.2, 0.4, 9000, 6000, 0.20, 0.1, 0.0, 0, 0.0, 0.0, 0.4 }, // finger cymbal wash
};
} // namespace

int cymbalCount() { return static_cast<int>(std::size(cymbals)); }

StereoSound renderCymbal(int index)
{
    const CymbalSpec& c = cymbals[index];
    const bool reversed = c.swell > 0.0;
    const double length = reversed ? c.swell + 0.08 : c.decay * 1.05 + 0.05;
    StereoSound sound(length);
    const auto seed = 7000 + static_cast<std::uint64_t>(index) * 10;
    MetalCluster metals[2] = { MetalCluster(c.tune * 1.7, seed), MetalCluster(c.tune * 1.7 * 1.006, seed + 1) };
    MetalCluster lowMetals[2] = { MetalCluster(c.tune * 0.93, seed + 2),
                                  MetalCluster(c.tune * 0.93 * 1.004, seed + 3) };
    WhiteNoise noises[2] = { WhiteNoise(seed + 4), WhiteNoise(seed + 5) };
    Biquad body[2], top[2], hp[2];
    for (int side = 0; side < 2; ++side)
    {
        body[side].setBandpass(c.bodyHz, 0.7);
        top[side].setHighpass(9000.0, 0.7);
        hp[side].setHighpass(c.highpass, 0.7);
    }
    ModalBody<4> bell({ { { 1.0, 1.0, c.decay * 0.8 },
                          { 2.41, 0.6, c.decay * 0.5 },
                          { 3.88, 0.4, c.decay * 0.3 },
                          { 5.2, 0.2, c.decay * 0.2 } } });
    WhiteNoise pingNoise(seed + 6);
    Biquad pingBand;
    pingBand.setBandpass(5200.0 * c.tune, 2.0);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        // A reversed cymbal plays its decay backwards and stops where the hit would be.
        const double te = reversed ? std::max(0.0, c.swell - t) : t;
        const double stop = reversed && t > c.swell ? decay60(t - c.swell, 0.06) : 1.0;
        const double wash = reversed ? decay60(te, c.decay) * ramp(t, 0.0, 0.05) * stop : decay60(te, c.decay);
        const double bright = decay60(te, c.brightDecay) * stop;
        const double attackBurst = reversed ? 0.0 : decay60(t, 0.04);
        const double bellPart = c.bell > 0.0 ? c.bell * bell.next(te, c.bellHz) * 0.4 : 0.0;
        const double ping = c.ping > 0.0 ? c.ping * pingBand.process(pingNoise.next()) * decay60(te, 0.12) * 2.0 : 0.0;
        double out[2];
        const double n0 = noises[0].next();
        const double n1 = noises[1].next();
        for (int side = 0; side < 2; ++side)
        {
            const double noise = side == 0 ? n0 : n0 * (1.0 - c.width) + n1 * c.width;
            const double metal = metals[side].nextRing() * 0.6 + lowMetals[side].next() * 0.4;
            double source = metal * (1.0 - c.noise) + noise * c.noise;
            source = drive(source, c.drive);
            const double washed = body[side].process(source) * wash * (1.0 + attackBurst);
            const double sheen = top[side].process(source) * bright * 0.8;
            out[side] = hp[side].process(washed + sheen) + bellPart + ping;
        }
        sound.addStereo(i, out[0], out[0] * (1.0 - c.width) + out[1] * c.width);
    }
    return sound;
}
} // namespace kiv::factory
