#include "tools/factory/drums/Snares.h"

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
struct SnareSpec
{
    double toneHz; // body fundamental
    double toneRatio; // second body mode
    double toneDecay;
    double toneLevel;
    double pitchDrop; // start pitch as a multiple of toneHz
    double noiseLevel; // the wires
    double noiseDecay;
    double noiseHp;
    double noiseLp;
    double attack; // noise attack (brushes swell)
    double snap; // stick click level
    double drive;
    double crush; // quantisation steps (0 none)
    double width; // 0 mono wires, 1 fully independent left and right
    double gate; // cut the noise after this many seconds (0 never)
};

constexpr SnareSpec snares[] = {
    // tone ratio tDec tLev drop  noise nDec  hp    lp     att    snap drive crush width gate
    { 190, 1.75, 0.12, 0.90, 1.30, 0.75, 0.22, 1200, 7000, 0.000, 0.30, 1.5, 0, 0.3, 0 }, // the default kit's snare
    { 238, 2.00, 0.10, 1.00, 1.10, 0.55, 0.18, 2500, 12000, 0.000, 0.10, 1.0, 0, 0.2, 0 }, // two-tone analogue
    { 180, 1.55, 0.09, 0.70, 1.50, 1.00, 0.25, 900, 10000, 0.000, 0.40, 2.0, 0, 0.2, 0 }, // punchy analogue
    { 200, 1.60, 0.08, 0.60, 1.20, 0.90, 0.20, 2000, 8000, 0.000, 0.60, 1.0, 0, 0.3, 0 }, // tight acoustic
    { 165, 1.50, 0.15, 0.80, 1.15, 0.90, 0.35, 900, 7000, 0.000, 0.40, 1.0, 0, 0.4, 0 }, // fat acoustic
    { 450, 1.47, 0.04, 1.00, 1.00, 0.25, 0.06, 3000, 12000, 0.000, 1.00, 1.5, 0, 0.2, 0 }, // rimshot
    { 200, 1.60, 0.05, 0.05, 1.00, 1.00, 0.35, 1500, 6000, 0.015, 0.00, 0.0, 0, 0.6, 0 }, // brush
    { 330, 1.60, 0.07, 0.60, 1.10, 1.00, 0.15, 3000, 12000, 0.000, 0.50, 1.0, 0, 0.3, 0 }, // piccolo
    { 200, 1.70, 0.10, 0.70, 1.20, 0.80, 0.20, 1000, 5000, 0.000, 0.30, 2.0, 24, 0.0, 0 }, // lo-fi
    { 280, 1.00, 0.08, 0.80, 3.00, 0.70, 0.15, 4000, 14000, 0.000, 0.20, 3.0, 0, 0.2, 0 }, // electro
    { 180, 1.60, 0.20, 0.70, 1.30, 1.00, 0.50, 700, 9000, 0.000, 0.30, 1.5, 0, 0.8, 0 }, // big room
    { 220, 1.80, 0.07, 0.50, 1.10, 1.00, 0.16, 2500, 14000, 0.000, 0.50, 1.0, 0, 0.3, 0 }, // trap
    { 200, 1.60, 0.05, 0.00, 1.00, 1.00, 0.22, 500, 9000, 0.000, 0.20, 1.2, 0, 0.4, 0 }, // noise only
    { 140, 1.50, 0.18, 1.00, 1.30, 0.60, 0.30, 800, 5000, 0.000, 0.20, 1.5, 0, 0.3, 0 }, // deep
    { 210, 1.70, 0.09, 0.70, 1.25, 1.00, 0.20, 1500, 8000, 0.000, 0.80, 2.5, 48, 0.2, 0 }, // hip-hop crack
    { 250, 1.60, 0.05, 0.60, 1.20, 0.90, 0.12, 2000, 12000, 0.000, 0.50, 1.5, 0, 0.3, 0 }, // dance, tight
    { 220, 1.70, 0.04, 0.60, 1.10, 0.90, 0.08, 1800, 10000, 0.000, 0.30, 1.0, 0, 0.2, 0 }, // short, for rolls
    { 200, 2.63, 0.30, 0.50, 1.00, 0.70, 0.25, 1500, 9000, 0.000, 0.30, 1.0, 0, 0.3, 0 }, // ringing
    { 300, 1.50, 0.15, 0.90, 1.05, 0.50, 0.12, 2500, 8000, 0.000, 0.50, 1.0, 0, 0.2, 0 }, // high and tonal
    { 190, 1.70, 0.12, 0.70, 1.30, 1.00, 0.90, 1000, 8000, 0.000, 0.40, 1.5, 0, 0.7, 0.22 }, // gated
    { 190, 1.70, 0.07, 0.50, 1.20, 0.60, 0.12, 1500, 6000, 0.000, 0.10, 0.0, 0, 0.2, 0 }, // ghost note
    { 200, 1.70, 0.10, 0.70, 1.40, 1.00, 0.20, 1000, 12000, 0.000, 0.40, 3.0, 10, 0.0, 0 }, // crushed
    { 180, 1.60, 0.10, 0.60, 1.20, 1.00, 0.30, 1200, 7000, 0.008, 0.20, 1.0, 0, 0.6, 0 }, // soft attack
    { 400, 1.50, 0.08, 0.80, 2.00, 0.60, 0.14, 3000, 15000, 0.000, 0.30, 1.5, 0, 0.3, 0 }, // high electronic
    { 150, 1.60, 0.14, 0.90, 2.00, 0.70, 0.25, 1500, 9000, 0.000, 0.30, 1.5, 0, 0.3, 0 }, // low electronic
    { 200, 1.70, 0.10, 0.70, 1.20, 1.00, 0.70, 1500, 6000, 0.000, 0.30, 1.0, 0, 1.0, 0 }, // wide, long wires
    { 650, 1.90, 0.03, 1.00, 1.00, 0.10, 0.02, 4000, 12000, 0.000, 0.80, 1.0, 0, 0.0, 0 }, // side stick
};
} // namespace

int snareCount() { return static_cast<int>(std::size(snares)); }

StereoSound renderSnare(int index)
{
    const SnareSpec& s = snares[index];
    StereoSound sound(std::max(s.toneDecay, s.noiseDecay + s.attack) * 1.1 + 0.05);
    Phase low;
    Phase high(0.3);
    WhiteNoise common(2000 + static_cast<std::uint64_t>(index));
    WhiteNoise leftOnly(2100 + static_cast<std::uint64_t>(index));
    WhiteNoise rightOnly(2200 + static_cast<std::uint64_t>(index));
    Biquad hpL, hpR, lpL, lpR, snapBand;
    hpL.setHighpass(s.noiseHp, 0.7);
    hpR.setHighpass(s.noiseHp, 0.7);
    lpL.setLowpass(s.noiseLp, 0.7);
    lpR.setLowpass(s.noiseLp, 0.7);
    snapBand.setBandpass(3000.0, 1.2);
    for (std::size_t i = 0; i < sound.frames(); ++i)
    {
        const double t = timeOf(i);
        const double f = glide(t, s.toneHz * s.pitchDrop, s.toneHz, 0.012);
        double tone =
            sineAt(low.advance(f)) + 0.6 * sineAt(high.advance(f * s.toneRatio)) * decay60(t, s.toneDecay * 0.7);
        tone *= s.toneLevel * decay60(t, s.toneDecay);
        double env = attackDecay(t, s.attack, s.noiseDecay);
        if (s.gate > 0.0 && t > s.gate)
            env *= decay60(t - s.gate, 0.03);
        const double c = common.next();
        const double nl = lpL.process(hpL.process(c * (1.0 - s.width * 0.5) + leftOnly.next() * s.width * 0.5));
        const double nr = lpR.process(hpR.process(c * (1.0 - s.width * 0.5) + rightOnly.next() * s.width * 0.5));
        const double snap = s.snap * snapBand.process(c) * decay60(t, 0.008) * 3.0;
        double l = drive(tone + snap, s.drive) + s.noiseLevel * nl * env;
        double r = drive(tone + snap, s.drive) + s.noiseLevel * nr * env;
        if (s.crush > 0)
        {
            l = crush(l, s.crush);
            r = crush(r, s.crush);
        }
        sound.addStereo(i, l, r);
    }
    return sound;
}
} // namespace kiv::factory
