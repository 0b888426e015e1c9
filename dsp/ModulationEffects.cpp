// Modulation effects: phaser, ring modulator and pitch shifter.
#include "dsp/EffectSpan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp::span
{

namespace
{

constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Crossfade weight of a pitch-shifter tap: zero where the tap jumps back, one midway.
float tapWeight(float phase) { return 1.0f - std::fabs(2.0f * phase - 1.0f); }

float fractionOf(float x) { return x - std::floor(x); }

// A one-pole stage whose corner a sine sweeps; edit 1 at zero holds it still.
struct Phaser : KernelBase
{
    Phaser(const EffectProcessor& unit, const Params& p)
        : state(unit.phaserState),
          e2(p.e2),
          moving(p.b1 != 0),
          speed(static_cast<float>(kTwoPi * (0.03 + 8.0 * p.e1 * p.e1) / p.rate))
    {
    }

    Stereo step(Line&, float& phase, Stereo in)
    {
        const float c = std::clamp(0.02f + 0.85f * (0.5f + 0.5f * std::sin(phase)), 0.01f, 0.95f);
        state.left += c * (in.left - state.left);
        state.right += c * (in.right - state.right);
        if (moving)
            phase += speed;
        const Stereo out { in.left + e2 * (in.left - 2.0f * state.left),
                           in.right + e2 * (in.right - 2.0f * state.right) };
        keepFinite(state);
        return out;
    }

    void store(EffectProcessor& unit) const { unit.phaserState = state; }

    Stereo state;
    float e2;
    bool moving;
    float speed;
};

struct RingModulator : KernelBase
{
    explicit RingModulator(const Params& p)
        : speed(static_cast<float>(kTwoPi * (5.0 + 6000.0 * p.e1 * p.e1) / p.rate)), dry(1.0f - p.e2), e2(p.e2)
    {
    }

    Stereo step(Line&, float& phase, Stereo in) const
    {
        const float carrier = std::sin(phase);
        phase += speed;
        return { dry * in.left + e2 * carrier * in.left, dry * in.right + e2 * carrier * in.right };
    }

    float speed;
    float dry;
    float e2;
};

// Two taps sweep across a window of W frames at the speed that plays the input back
// at ratio q; each fades in and out with a triangle, so the jumps back are silent.
struct PitchShifter : KernelBase
{
    explicit PitchShifter(const Params& p) : dry(1.0f - p.e2), e2(p.e2)
    {
        const double cents = p.b1 >= 65 ? (p.b1 - 64) * 2400.0 / 63.0 : -(64 - p.b1) * 2400.0 / 64.0;
        const double q = std::exp2(cents / 1200.0);
        window = 0.055 * p.rate;
        up = q > 1.0;
        speed = static_cast<float>(std::fabs(q - 1.0) / window);
    }

    // Shifting up the delay shrinks as the phase rises, shifting down it grows.
    double tapDelay(float p) const { return 1.0 + window * (up ? 1.0 - p : static_cast<double>(p)); }

    Stereo step(Line& line, float& phase, Stereo in) const
    {
        const float p1 = fractionOf(phase);
        const float p2 = fractionOf(p1 + 0.5f);
        const Stereo h1 = line.read(tapDelay(p1));
        const Stereo h2 = line.read(tapDelay(p2));
        const float w1 = tapWeight(p1);
        const float w2 = tapWeight(p2);

        const float mono = (in.left + in.right) * 0.5f;
        line.put({ mono, mono });

        phase = p1 + speed;
        if (phase >= 1.0f)
            phase -= 1.0f;

        return { dry * in.left + e2 * (w1 * h1.left + w2 * h2.left),
                 dry * in.right + e2 * (w1 * h1.right + w2 * h2.right) };
    }

    double window = 0.0;
    bool up = false;
    float speed = 0.0f;
    float dry;
    float e2;
};

} // namespace

void runModulationEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                         int count)
{
    switch (type)
    {
        case 6: run(unit, Phaser(unit, p), in, out, count); break;
        case 7: run(unit, RingModulator(p), in, out, count); break;
        default: run(unit, PitchShifter(p), in, out, count); break;
    }
}

} // namespace kiv::dsp::span
