#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/pcm/HarmonicTable.h"
#include "tools/factory/pcm/LoopBuilder.h"
#include "tools/factory/pcm/LoopTiming.h"

#include <array>
#include <cmath>

namespace kiv::factory
{
namespace
{
// Drawbar footages 16', 5 1/3', 8', 4', 2 2/3', 2', 1 3/5', 1 1/3', 1' as harmonics of
// the 16' pitch, which is an octave below the key.
constexpr std::array<int, 9> footage = { 1, 3, 2, 4, 6, 8, 10, 12, 16 };

struct Registration
{
    const char* bars; // nine digits 0..8
    double percussion; // decaying third-harmonic (2 2/3') level on the attack
    bool rotary; // slow amplitude and pitch wobble of a rotating horn
};

constexpr Registration registrations[] = {
    { "888888888", 0.0, false }, // full
    { "888000000", 0.0, false }, // jazz
    { "888800080", 0.0, false }, // gospel
    { "008000000", 0.0, false }, // flute
    { "800000888", 0.0, false }, // thin and bright
    { "008080800", 0.0, false }, // hollow
    { "888000000", 0.8, false }, // with percussion
    { "888600000", 0.0, true }, // rotary
};

std::vector<double> drawbarHarmonics(const char* bars, double subHz, double topHz)
{
    std::vector<double> h(16, 0.0);
    for (std::size_t b = 0; b < footage.size(); ++b)
    {
        const int digit = bars[b] - '0';
        if (digit <= 0 || subHz * footage[b] >= topHz)
            continue;
        h[static_cast<std::size_t>(footage[b] - 1)] += std::pow(10.0, (digit - 8) * 3.0 / 20.0);
    }
    return h;
}

// The contact bounce of a tonewheel key: a few milliseconds of bright noise.
std::vector<double> keyClick(std::size_t lead, std::uint64_t seed)
{
    std::vector<double> click(lead, 0.0);
    WhiteNoise noise(seed);
    Biquad band;
    band.setBandpass(3000.0, 0.8);
    for (std::size_t i = 0; i < lead; ++i)
        click[i] = 0.25 * band.process(noise.next()) * decay60(static_cast<double>(i) / sampleRate, 0.012);
    return click;
}
} // namespace

RenderedWave renderOrganWave(int variant, const ZoneContext& zone)
{
    const Registration& r = registrations[variant];
    const double sub = zone.rootHz / 2.0;
    const HarmonicTable table(drawbarHarmonics(r.bars, sub, zone.topHz));
    const LoopTiming timing = loopFor(sub, r.rotary ? 1.0 : 0.1);
    const double f = timing.tuned(sub);
    const double spin = timing.tuned(6.3);
    std::vector<double> loop(timing.frames);
    for (std::size_t i = 0; i < loop.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        double phase = f * t;
        double gain = 1.0;
        if (r.rotary)
        {
            // Phase modulation (the horn's Doppler shift) and tremolo at the same rate.
            const double angle = twoPi * spin * t;
            phase += 0.0008 * f / spin * std::sin(angle);
            gain = 0.8 + 0.2 * std::sin(angle + 0.7);
        }
        loop[i] = table.at(phase) * gain;
    }

    const std::size_t lead = r.percussion > 0.0 ? static_cast<std::size_t>(0.9 * sampleRate) : 1024;
    std::vector<double> transient = keyClick(lead, 13 + static_cast<std::uint64_t>(variant));
    if (r.percussion > 0.0 && sub * 6.0 < zone.topHz)
    {
        // The percussion voice: the 2 2/3' wheel struck and fading on its own, in tune with the loop.
        const double p = timing.tuned(sub) * 6.0;
        for (std::size_t i = 0; i < lead; ++i)
        {
            const double t = static_cast<double>(i) / sampleRate;
            const double fade = decay60(t, 0.6) - decay60(static_cast<double>(lead) / sampleRate, 0.6);
            transient[i] +=
                r.percussion * std::sin(twoPi * p * (t - static_cast<double>(lead) / sampleRate)) * std::max(0.0, fade);
        }
    }
    return leadIntoLoop(loop, lead, 0.003, transient);
}
} // namespace kiv::factory
