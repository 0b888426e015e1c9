/*
 * Renders looping noise textures. Each variant fills one 1.5 second loop, which then has its mean
 * removed and gets a short faded lead-in. Filtered variants generate their random input first and
 * run it through cyclicFilter, so that every pass sees the same samples and the filter state at
 * the end matches the start. Slow modulation is computed from the frame index at whole cycles per
 * loop for the same reason.
 */
#include "tools/factory/pcm/WaveFamilies.h"

#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/Noise.h"
#include "tools/factory/dsp/Random.h"
#include "tools/factory/dsp/Saturation.h"
#include "tools/factory/pcm/LoopBuilder.h"

#include <cmath>

namespace kiv::factory
{
namespace
{
constexpr double loopSeconds = 1.5;

std::vector<double> whiteLoop(std::size_t frames, std::uint64_t seed)
{
    WhiteNoise noise(seed);
    std::vector<double> out(frames);
    for (double& x : out)
        x = noise.next();
    return out;
}

void removeMean(std::vector<double>& loop)
{
    double mean = 0.0;
    for (double x : loop)
        mean += x;
    mean /= static_cast<double>(loop.size());
    for (double& x : loop)
        x -= mean;
}

// A comb tuned to the root: noise that takes on the pitch of the key.
std::vector<double> pitchedNoise(const ZoneContext& z, std::size_t frames)
{
    const std::vector<double> white = whiteLoop(frames, 75);
    // The delay is a whole number of frames, so the pitch is slightly rounded: at 44100 frames per
    // second, 440 Hz gives 100 frames and sounds at 441 Hz.
    const auto delay = static_cast<std::size_t>(std::round(sampleRate / z.rootHz));
    std::vector<double> line(delay, 0.0);
    std::size_t at = 0;
    OnePole damp(5000.0);
    // The feedback of 0.96 must stay below 1 or the comb would grow without end. It rings long,
    // hence four passes: at 50 Hz a pass is 75 trips round the line, so after three passes only
    // about 0.0001 of the starting state remains.
    return cyclicFilter(
        white,
        [&](double x, std::size_t)
        {
            const double y = x * 0.15 + 0.96 * damp.lowpass(line[at]);
            line[at] = y;
            at = (at + 1) % delay;
            return y;
        },
        4);
}
} // namespace

RenderedWave renderNoiseWave(int variant, const ZoneContext& z)
{
    const auto frames = static_cast<std::size_t>(loopSeconds * sampleRate);
    // Taken from the truncated frame count, not from loopSeconds, so modulators at multiples of it
    // close exactly at the loop end.
    const double cycle = sampleRate / static_cast<double>(frames); // one cycle per loop
    std::vector<double> loop;
    switch (variant)
    {
        case 0: loop = whiteLoop(frames, 70); break;
        case 1: // pink: Paul Kellet's filter, run around the loop
        {
            // Three smoothers of different speeds plus some direct noise approximate pink noise's
            // fall of 3 dB per octave. Their state lives outside the lambda so that it survives
            // from pass to pass.
            double b0 = 0, b1 = 0, b2 = 0;
            loop = cyclicFilter(whiteLoop(frames, 71),
                                [&](double w, std::size_t)
                                {
                                    b0 = 0.99765 * b0 + w * 0.0990460;
                                    b1 = 0.96300 * b1 + w * 0.2965164;
                                    b2 = 0.57000 * b2 + w * 1.0526913;
                                    return (b0 + b1 + b2 + w * 0.1848) * 0.25;
                                });
            break;
        }
        case 2: // wind: a resonant band drifting up and down once per loop (2 cycles for gusts)
        {
            StateVariable band;
            loop = cyclicFilter(whiteLoop(frames, 72),
                                [&](double x, std::size_t i)
                                {
                                    const double t = static_cast<double>(i) / sampleRate;
                                    // The two sines move the centre by at most 1.6 octaves,
                                    // keeping it between about 198 and 1819 Hz.
                                    const double centre = 600.0
                                                          * std::exp2(1.2 * std::sin(twoPi * cycle * t)
                                                                      + 0.4 * std::sin(twoPi * 2.0 * cycle * t + 1.0));
                                    band.set(centre, 5.0);
                                    return band.process(x).band;
                                });
            break;
        }
        case 3: // breath: a wide band around 1.5 kHz, swelling once per loop
        {
            Biquad band, low;
            band.setBandpass(1500.0, 0.8);
            low.setLowpass(6000.0, 0.7);
            loop = cyclicFilter(whiteLoop(frames, 73),
                                [&](double x, std::size_t i)
                                {
                                    const double t = static_cast<double>(i) / sampleRate;
                                    // The swell moves the gain between 0.3 and 1.0.
                                    return low.process(band.process(x)) * (0.65 + 0.35 * std::sin(twoPi * cycle * t));
                                });
            break;
        }
        case 4: // crackle: sparse clicks over faint hiss
        {
            Random random(74);
            std::vector<double> raw(frames);
            WhiteNoise hiss(740);
            // A click falls on about 12 frames in 10000. Drawing them here rather than inside the
            // filter lambda keeps them in the same places on every pass.
            for (double& x : raw)
                x = (random.uniform() < 0.0012 ? random.bipolar() * 8.0 : 0.0) + 0.05 * hiss.next();
            Biquad high;
            high.setHighpass(1200.0, 0.7);
            loop = cyclicFilter(raw, [&](double x, std::size_t) { return high.process(x); });
            break;
        }
        case 5: loop = pitchedNoise(z, frames); break;
        default: // digital: held random steps at a low rate, coarsely quantised
        {
            Random random(76);
            loop.resize(frames);
            double held = 0.0;
            for (std::size_t i = 0; i < frames; ++i)
            {
                // A new value is drawn every 11 frames. The loop join is just one more step
                // between held values, so no cyclic pass is needed.
                if (i % 11 == 0)
                    held = crush(random.bipolar(), 4.0);
                loop[i] = held;
            }
            break;
        }
    }
    // Must come before the lead is made: the lead is copied from the loop, so both then share the
    // same centring and no constant offset fades in with the note.
    removeMean(loop);
    return leadIntoLoop(loop, static_cast<std::size_t>(0.02 * sampleRate), 0.015);
}
} // namespace kiv::factory
