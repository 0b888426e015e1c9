#include "tools/factory/drums/Kicks.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Oscillators.h"
#include "tools/factory/dsp/Saturation.h"

#include <iterator>

namespace kiv::factory
{
namespace
{
struct KickSpec
{
    double startHz; // pitch at the hit
    double endHz; // pitch the body settles on
    double pitchTau; // time constant of the sweep
    double hold; // seconds at full level before the decay
    double decay; // body decay to -60 dB
    double drive; // tanh drive of the body (0 clean)
    double click; // level of the beater click
    double clickHz; // centre of the click
    double noise; // level of the noisy attack (skin, 909-style)
    double noiseHz; // low-pass of that noise
    double shell; // level of a second, higher membrane mode (acoustic kicks)
    double shellRatio;
    double crush; // quantisation steps per unit (0 none)
};

constexpr KickSpec kicks[] = {
    // startHz endHz tau    hold  decay drive click clickHz noise noiseHz shell ratio crush
    { 230, 50, 0.035, 0.03, 0.45, 1.8, 0.35, 3200, 0.05, 6000, 0.0, 1.0, 0 }, // the default kit's kick
    { 120, 46, 0.050, 0.10, 1.30, 0.6, 0.10, 2000, 0.00, 4000, 0.0, 1.0, 0 }, // long boom
    { 300, 55, 0.020, 0.02, 0.40, 2.5, 0.50, 3500, 0.20, 9000, 0.0, 1.0, 0 }, // punchy with noisy attack
    { 250, 58, 0.015, 0.01, 0.25, 3.0, 0.40, 4000, 0.05, 6000, 0.0, 1.0, 0 }, // tight techno
    { 160, 52, 0.060, 0.05, 0.60, 1.2, 0.20, 2000, 0.00, 4000, 0.0, 1.0, 0 }, // round hip-hop
    { 350, 60, 0.030, 0.03, 0.50, 8.0, 0.60, 3000, 0.10, 8000, 0.0, 1.0, 0 }, // distorted
    { 110, 62, 0.020, 0.00, 0.35, 0.5, 0.60, 2800, 0.25, 2500, 0.4, 1.6, 0 }, // acoustic
    { 140, 70, 0.015, 0.00, 0.30, 0.0, 0.25, 1500, 0.10, 2000, 0.3, 2.2, 0 }, // soft jazz
    { 90, 40, 0.080, 0.15, 1.00, 0.5, 0.05, 1500, 0.00, 4000, 0.0, 1.0, 0 }, // sub
    { 200, 55, 0.040, 0.02, 0.35, 2.0, 0.30, 2500, 0.10, 5000, 0.0, 1.0, 40 }, // lo-fi
    { 180, 45, 0.040, 0.05, 0.70, 1.5, 0.20, 3000, 0.00, 4000, 0.0, 1.0, 0 }, // deep
    { 900, 50, 0.008, 0.01, 0.35, 2.0, 0.20, 4000, 0.00, 4000, 0.0, 1.0, 0 }, // electro zap
    { 400, 65, 0.020, 0.05, 0.45, 14.0, 0.40, 3000, 0.05, 6000, 0.0, 1.0, 0 }, // hard, overdriven
    { 280, 65, 0.012, 0.00, 0.15, 2.0, 0.50, 3500, 0.05, 6000, 0.0, 1.0, 0 }, // short punch
    { 100, 55, 0.030, 0.00, 0.25, 0.3, 0.10, 1200, 0.10, 800, 0.2, 1.5, 0 }, // thud
    { 150, 43, 0.060, 0.20, 1.40, 3.0, 0.15, 2500, 0.00, 4000, 0.0, 1.0, 0 }, // long driven boom
    { 130, 58, 0.025, 0.00, 0.50, 0.6, 0.70, 4000, 0.30, 3000, 0.35, 1.5, 0 }, // big acoustic
    { 200, 52, 0.030, 0.04, 0.50, 1.4, 0.25, 2500, 0.00, 4000, 0.0, 1.0, 0 }, // warm house
    { 320, 60, 0.010, 0.00, 0.20, 1.0, 0.80, 5000, 0.05, 8000, 0.0, 1.0, 0 }, // clicky minimal
    { 85, 44, 0.050, 0.08, 0.90, 0.6, 0.10, 1500, 0.00, 4000, 0.0, 1.0, 0 }, // dub
    { 180, 60, 0.020, 0.00, 0.30, 1.5, 0.50, 3000, 0.35, 3000, 0.2, 1.7, 64 }, // breakbeat
    { 400, 90, 0.020, 0.00, 0.30, 1.3, 0.30, 3500, 0.00, 4000, 0.0, 1.0, 0 }, // tuned up
    { 250, 50, 0.030, 0.02, 0.60, 2.0, 0.40, 3000, 0.15, 7000, 0.2, 3.0, 0 }, // layered
    { 220, 48, 0.030, 0.05, 0.80, 5.0, 0.20, 2500, 0.00, 4000, 0.0, 1.0, 0 }, // rumbling
    { 120, 60, 0.020, 0.00, 0.35, 0.0, 0.05, 1000, 0.10, 600, 0.15, 1.5, 0 }, // felt beater
    { 260, 55, 0.025, 0.02, 0.35, 2.2, 0.60, 3500, 0.10, 7000, 0.0, 1.0, 0 }, // high energy
    { 500, 48, 0.012, 0.02, 0.50, 1.0, 0.00, 3000, 0.00, 4000, 0.0, 1.0, 0 }, // pure analogue sweep
};
} // namespace

int kickCount() { return static_cast<int>(std::size(kicks)); }

StereoSound renderKick(int index)
{
    const KickSpec& k = kicks[index];
    StereoSound sound(k.hold + k.decay * 1.1 + 0.05);
    Phase body;
    Phase shell(0.25);
    WhiteNoise noise(1000 + static_cast<std::uint64_t>(index));
    Biquad clickBand;
    clickBand.setBandpass(k.clickHz, 0.9);
    OnePole noiseTone(k.noiseHz);
    const double bodyDrive = k.drive;
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, k.startHz, k.endHz, k.pitchTau);
        double x = sineAt(body.advance(f)) * holdDecay(t, k.hold, k.decay);
        x += k.shell * sineAt(shell.advance(f * k.shellRatio)) * decay60(t, k.decay * 0.35);
        x = drive(x, bodyDrive);
        const double n = noise.next();
        x += k.click * clickBand.process(n) * decay60(t, 0.012) * 3.0;
        x += k.noise * noiseTone.lowpass(n) * decay60(t, 0.05);
        if (k.crush > 0)
            x = crush(x, k.crush);
        sound.add(i, x);
    }
    return sound;
}
} // namespace kiv::factory
