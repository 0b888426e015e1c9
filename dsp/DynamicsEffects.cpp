// Dynamics effects: compressor, distortion and decimator, and the types past the
// last effect, which pass the signal through.
#include "dsp/EffectSpan.h"

#include <algorithm>
#include <cmath>

namespace kiv::dsp::span
{

namespace
{

// v rounded, half away from zero, to a grid of `levels` steps per unit.
float quantised(float v, float levels)
{
    const float scaled = v * levels;
    // The offset is the largest float below 0.5. With 0.5 itself, a scaled value of 0.49999997
    // would sum to 1 and round up; here it stays at 0, while 0.5 still reaches 1.
    const float offset = std::copysign(0.49999997f, scaled);
    return std::trunc(scaled + offset) / levels;
}

// Peak follower with a fast attack and a slow release, above a threshold by edit 1.
struct Compressor : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return isPositiveZero(envelope); }

    Compressor(const EffectProcessor& unit, const Params& p)
        : envelope(unit.envelope),
          attackSeconds(0.001 + 0.15 * p.e2),
          rate(p.rate),
          threshold(0.7f - 0.65f * p.e1),
          makeUp(1.0f + 1.5f * p.e1)
    {
    }

    // Worked out on the first attack only: a single frame mostly releases.
    float attack()
    {
        if (attackCoefficient < 0.0f)
            attackCoefficient = static_cast<float>(std::exp(-1.0 / (attackSeconds * rate)));
        return attackCoefficient;
    }

    Stereo step(Line&, float&, Stereo in)
    {
        const float peak = std::max(std::fabs(in.left), std::fabs(in.right));
        if (peak > envelope)
        {
            const float a = attack();
            envelope = a * envelope + (1.0f - a) * peak;
        }
        else
        {
            envelope = 0.9995f * envelope + 0.0005f * peak;
            // The slow release would otherwise crawl through denormals in silence.
            if (envelope < 1.0e-20f)
                envelope = 0.0f;
        }
        const float gain = envelope > threshold ? std::pow(threshold / envelope, 0.65f) : 1.0f;
        const float scale = gain * makeUp;
        if (! std::isfinite(envelope))
            envelope = 0.0f;
        return { in.left * scale, in.right * scale };
    }

    // The envelope is heard only above the threshold (0.05 at least); far
    // below it, it is let go rather than left to release for seconds more.
    void letFaintStateGo()
    {
        if (envelope < kFaintState)
            envelope = 0.0f;
    }

    void store(EffectProcessor& unit) const { unit.envelope = envelope; }

    float envelope;
    double attackSeconds;
    double rate;
    float attackCoefficient = -1.0f;
    float threshold;
    float makeUp;
};

struct Distortion : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }

    explicit Distortion(const Params& p) : drive(1.0f + 32.0f * p.e1 * p.e1), level(1.5f * p.e2) { }

    Stereo step(Line&, float&, Stereo in) const
    {
        const float mono = (in.left + in.right) * 0.5f;
        const float out = level * std::tanh(mono * drive);
        return { out, out };
    }

    float drive;
    float level;
};

// Holds each sample for a while (edit 1) on a coarse grid (edit 2).
// Silent input makes the held sample +0 at the next new sample; from then on
// only the count moves.
struct Decimator : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return isPositiveZero(held); }

    void idleFrame(float&)
    {
        if (counter >= hold)
            counter = 0;
        else
            ++counter;
    }

    Decimator(const EffectProcessor& unit, const Params& p)
        : held(unit.crushHeld), counter(unit.crushCounter), hold(decimatorHold(p.e1)), e2(p.e2)
    {
    }

    // Worked out on the first new sample only: a single frame mostly holds.
    float levels()
    {
        if (gridLevels < 0.0f)
            gridLevels = std::exp2(16.0f - 12.0f * e2);
        return gridLevels;
    }

    Stereo step(Line&, float&, Stereo in)
    {
        if (counter >= hold)
        {
            counter = 0;
            const float grid = levels();
            held = { quantised(in.left, grid), quantised(in.right, grid) };
        }
        else
        {
            ++counter;
        }
        const Stereo out = held;
        keepFinite(held);
        return out;
    }

    void store(EffectProcessor& unit) const
    {
        unit.crushHeld = held;
        unit.crushCounter = counter;
    }

    Stereo held;
    int counter;
    int hold;
    float e2;
    float gridLevels = -1.0f;
};

struct PassThrough : KernelBase
{
    Stereo step(Line&, float&, Stereo in) const { return in; }
};

} // namespace

void runDynamicsEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                       int count)
{
    switch (type)
    {
        case 10: run(unit, Compressor(unit, p), in, out, count); break;
        case 11: run(unit, Distortion(p), in, out, count); break;
        case 12: run(unit, Decimator(unit, p), in, out, count); break;
        default: run(unit, PassThrough {}, in, out, count); break;
    }
}

} // namespace kiv::dsp::span
