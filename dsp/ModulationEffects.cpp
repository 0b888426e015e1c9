// Modulation effects: phaser, ring modulator and pitch shifter.
#include "dsp/EffectSpan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp::span
{

namespace
{

// Crossfade weight of a pitch-shifter tap: zero where the tap jumps back, one midway.
float tapWeight(float phase) { return 1.0f - std::fabs(2.0f * phase - 1.0f); }

float fractionOf(float x) { return x - std::floor(x); }

// A one-pole stage whose corner a sine sweeps; edit 1 at zero holds it still.
struct Phaser : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return isPositiveZero(state); }

    void idleFrame(float& phase) const
    {
        if (moving)
            sweepFrame(phase, speed);
    }

    void letFaintStateGo()
    {
        if (isFaint(state, kFaintState))
            state = {};
    }

    Phaser(const EffectProcessor& unit, const Params& p)
        : state(unit.phaserState), e2(p.e2), moving(p.b1 != 0), speed(phaserSweepStep(p.e1, p.rate))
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

// Keeps no state but the carrier's phase: silence in gives silence out.
struct RingModulator : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }
    void idleFrame(float& phase) const { sweepFrame(phase, speed); }

    explicit RingModulator(const Params& p) : speed(ringCarrierStep(p.e1, p.rate)), dry(1.0f - p.e2), e2(p.e2) { }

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
// Reads and writes only the line, so a silent line stays silent.
struct PitchShifter : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }
    void idleFrame(float& phase) const { pitchTapFrame(phase, speed); }

    explicit PitchShifter(const Params& p)
        : window(pitchWindow(p.rate)), up(p.b1 >= 65), speed(pitchTapStep(p.b1, p.rate)), dry(1.0f - p.e2), e2(p.e2)
    {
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

        pitchTapFrame(phase, speed);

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
