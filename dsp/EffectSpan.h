#pragma once

// The frame loop every effect type shares, with the type's own arithmetic in a
// small kernel class. A unit copies its state into the kernel and the loop's
// locals for a span, runs the frames, and copies it back, so one frame and many
// frames take the same steps in the same order.
#include "dsp/EffectProcessor.h"
#include "dsp/Stereo.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <numbers>

namespace kiv::dsp::span
{

inline constexpr float kTwoPiF = 2.0f * std::numbers::pi_v<float>;
inline constexpr double kTwoPi = 2.0 * std::numbers::pi;

// Below this level (-120 dBFS) a delay line holds nothing anyone hears: every
// type reads it at a gain of at most one, so zeroing it moves no output further.
inline constexpr float kFaintLine = 1.0e-6f;
// Filter and phaser states ring and amplify (the shelves by up to four times),
// so they are let go only well below that.
inline constexpr float kFaintState = 1.0e-8f;

inline float finiteOrZero(float x) { return std::isfinite(x) ? x : 0.0f; }
inline bool isFinite(Stereo s) { return std::isfinite(s.left) && std::isfinite(s.right); }
// Whether every sample of count frames is finite. A sample's exponent bits
// plus one in the exponent's lowest place reach the top bit only when they
// are all set (an infinity or NaN); ORing that over the span needs no branch,
// and the compiler runs the loop several samples at a time.
inline std::uint32_t notFiniteBit(float x) { return (std::bit_cast<std::uint32_t>(x) & 0x7f800000u) + 0x00800000u; }
inline bool allFinite(const Stereo* frames, int count)
{
    std::uint32_t bits = 0;
    for (int i = 0; i < count; ++i)
        bits |= notFiniteBit(frames[i].left) | notFiniteBit(frames[i].right);
    return (bits & 0x80000000u) == 0;
}
inline bool isPositiveZero(float x) { return std::bit_cast<std::uint32_t>(x) == 0; }
inline bool isPositiveZero(Stereo s) { return isPositiveZero(s.left) && isPositiveZero(s.right); }

inline bool isFaint(Stereo s, float level) { return std::fabs(s.left) < level && std::fabs(s.right) < level; }

// A state that overflowed starts again from silence.
inline void keepFinite(Stereo& s)
{
    if (! isFinite(s))
        s = {};
}

// sin x for a sweep's phase (|x| < 64: 0..2pi, or a step past it), to within
// 1e-15 of the library's value: the call to the library costs more than the
// rest of a chorus frame. x = n pi + r with |r| <= pi/2, so sin x is sin r
// with the sign of n, and the odd series of sin r up to r^19 is off by under
// 3e-16 there. No branch, so a loop over many phases can run several at once.
inline double sweepSinNear(double x)
{
    constexpr double kInversePi = 1.0 / std::numbers::pi;
    const auto n = static_cast<int>(x * kInversePi + (x >= 0.0 ? 0.5 : -0.5));
    const double r = x - static_cast<double>(n) * std::numbers::pi;
    const double z = r * r;
    // 1/(2k+1)! with alternating signs, summed in pairs (Estrin's scheme)
    // rather than one term after another, so the additions wait on each
    // other less: a frame at a time the sine's latency is what is paid.
    const double z2 = z * z;
    const double z4 = z2 * z2;
    const double p01 = 1.0 / 6.0 - z * (1.0 / 120.0);
    const double p23 = 1.0 / 5040.0 - z * (1.0 / 362880.0);
    const double p45 = 1.0 / 39916800.0 - z * (1.0 / 6227020800.0);
    const double p67 = 1.0 / 1307674368000.0 - z * (1.0 / 355687428096000.0);
    const double p8 = 1.0 / 121645100408832000.0;
    const double p03 = p01 + z2 * p23;
    const double p47 = p45 + z2 * (p67 + z2 * p8);
    const double p = p03 + z4 * p47;
    return (r - r * z * p) * static_cast<double>(1 - 2 * (n & 1));
}

// The same for any x; far outside the sweeps' range the reduction above
// would lose its accuracy, so the library takes those.
inline double sweepSin(double x) { return std::fabs(x) < 64.0 ? sweepSinNear(x) : std::sin(x); }

// Phase step of the modulated delay's sweep per frame.
inline float delaySweepStep(double rate) { return static_cast<float>(2.0 * std::numbers::pi * 0.35 / rate); }

// Phase steps per frame of the chorus and phaser sweeps and the ring
// modulator's carrier, by edit 1 as 0..1.
inline float chorusSweepStep(float e1, double rate)
{
    return static_cast<float>(kTwoPi * (0.04 + 8.0 * e1 * e1) / rate);
}
inline float phaserSweepStep(float e1, double rate)
{
    return static_cast<float>(kTwoPi * (0.03 + 8.0 * e1 * e1) / rate);
}
inline float ringCarrierStep(float e1, double rate)
{
    return static_cast<float>(kTwoPi * (5.0 + 6000.0 * e1 * e1) / rate);
}

// Frames the decimator holds each sample for, by edit 1 as 0..1.
inline int decimatorHold(float e1) { return static_cast<int>(64.0f * e1 * e1); }

// One frame of a sweep: its step and the wrap the frame loop applies.
inline void sweepFrame(float& phase, float step)
{
    phase += step;
    if (phase >= kTwoPiF)
        phase = std::fmod(phase, kTwoPiF);
}

// The phases of count frames from phase, each frame's step (when moving)
// and wrap as the frame loop takes them, computed or idle alike: a sweep
// moves the same way whatever the input, so its values can be worked out
// ahead of the frames.
inline void sweepPhases(float phase, float step, bool moving, float* out, int count)
{
    for (int i = 0; i < count; ++i)
    {
        out[i] = phase;
        if (moving)
            sweepFrame(phase, step);
    }
}

// Frames whose sweep is worked out ahead at a time.
inline constexpr int kSweepChunk = 256;

// Length of the pitch shifter's tap window in frames, and the taps' phase
// step per frame that plays the input back at the pitch of edit 1 (0..127).
inline double pitchWindow(double rate) { return 0.055 * rate; }
inline float pitchTapStep(std::uint8_t b1, double rate)
{
    const double cents = b1 >= 65 ? (b1 - 64) * 2400.0 / 63.0 : -(64 - b1) * 2400.0 / 64.0;
    const double q = std::exp2(cents / 1200.0);
    return static_cast<float>(std::fabs(q - 1.0) / pitchWindow(rate));
}

// One frame of the pitch shifter's tap phase, which runs over 0..1.
inline void pitchTapFrame(float& phase, float step)
{
    phase = phase - std::floor(phase) + step;
    if (phase >= 1.0f)
        phase -= 1.0f;
}

// The edits and tempo as every type reads them, fixed for a span.
struct Params
{
    std::uint8_t b1 = 0;
    std::uint8_t b2 = 0;
    float e1 = 0.0f;
    float e2 = 0.0f;
    double bpm = 120.0;
    double rate = 44100.0;
};

// A read position on the line: whole frames back and the fraction between
// that frame and the one before it.
struct Tap
{
    std::uint64_t back;
    float fraction;
};

// D frames back on a line of N frames, clamped to 1..N-3. The whole part
// goes through a signed conversion: D is positive, so it is the same number,
// but the unsigned one costs a branch and several instructions each way.
inline Tap tapOf(double delay, std::uint64_t size)
{
    const double longest = static_cast<double>(size - 3);
    if (! (delay >= 1.0))
        delay = 1.0;
    else if (delay > longest)
        delay = longest;
    const auto k = static_cast<std::int64_t>(delay);
    return { static_cast<std::uint64_t>(k), static_cast<float>(delay - static_cast<double>(k)) };
}

// The delay line with its write position held in a local.
struct Line
{
    Stereo* data;
    std::uint64_t size;
    std::uint64_t write;

    // The frame at a tap, linearly interpolated. A type whose delay holds
    // over a span takes its taps once and reads them each frame.
    Stereo read(Tap tap) const
    {
        // The tap lies 1..n-3 back, so one wrap at most each; no division per read.
        std::uint64_t i1 = write + size - tap.back;
        if (i1 >= size)
            i1 -= size;
        const std::uint64_t i2 = i1 == 0 ? size - 1 : i1 - 1;
        const Stereo a = data[i1];
        const Stereo b = data[i2];
        const float t = tap.fraction;
        return { (1.0f - t) * a.left + t * b.left, (1.0f - t) * a.right + t * b.right };
    }

    // Read D frames back (clamped to 1..N-3), linearly interpolated.
    Stereo read(double delay) const { return read(tapOf(delay, size)); }

    // Writes the frame at the write position, as silence when it overflowed.
    void put(Stereo frame)
    {
        keepFinite(frame);
        data[write] = frame;
    }
};

// What a kernel provides:
//   static constexpr bool kCanIdle  whether the type may skip silent frames;
//   bool settled() const            its own state is at rest (with kCanIdle);
//   void idleFrame(float& phase)    what a skipped frame does to the phase;
//   Stereo step(Line&, float& phase, Stereo in)  one computed frame, its own
//                                   state kept finite;
//   void letFaintStateGo()          after a frame of silent input: its own
//                                   output-producing state to +0 once all of
//                                   it is faint (kFaintState);
//   void store(EffectProcessor&) const  its state back into the unit.
struct KernelBase
{
    static constexpr bool kCanIdle = false;
    bool settled() const { return false; }
    void idleFrame(float&) const { }
    void letFaintStateGo() { }
    void store(EffectProcessor&) const { }
};

// count frames through one kernel: for each, the idle skip when input, line
// and state are silent, otherwise the computed frame with its guards, the phase
// wrap and the silence counts of the line. After silent input a faint kernel
// state goes to zero, and so does the whole line once a line's length of
// silent input has written only faint frames: the tail has ended, and the
// unit can idle from then on.
template <class Kernel>
void run(EffectProcessor& unit, Kernel kernel, const Stereo* input, Stereo* output, int count)
{
    Line line { unit.delayLine.data(), unit.delayLine.size(), unit.writeIndex };
    std::uint64_t quiet = unit.quietFrames;
    std::uint64_t faint = unit.faintFrames;
    const bool letGo = ! unit.keepFaintTails;
    float phase = unit.lfoPhase;
    // Broken input is rare: one pass over a span tells whether the frames
    // need their samples checked one by one (a few frames just check them).
    const bool inputFinite = count >= 8 && allFinite(input, count);
    for (int i = 0; i < count; ++i)
    {
        Stereo in = input[i];
        if (! inputFinite) [[unlikely]]
            in = { finiteOrZero(in.left), finiteOrZero(in.right) };
        if constexpr (Kernel::kCanIdle)
        {
            if (isPositiveZero(in) && quiet >= line.size && kernel.settled())
            {
                kernel.idleFrame(phase);
                ++quiet;
                ++faint;
                if (++line.write == line.size)
                    line.write = 0;
                output[i] = {};
                continue;
            }
        }
        // An output that overflowed is silenced after the loop: no state
        // depends on it.
        const Stereo out = kernel.step(line, phase, in);
        if (phase >= kTwoPiF)
            phase = std::fmod(phase, kTwoPiF);
        const Stereo written = line.data[line.write];
        quiet = written.left == 0.0f && written.right == 0.0f ? quiet + 1 : 0;
        // Silent input is +0 or -0 in both channels.
        const bool silentIn =
            ((std::bit_cast<std::uint32_t>(in.left) | std::bit_cast<std::uint32_t>(in.right)) << 1) == 0;
        // Sounding input, the common case, only restarts the count of
        // faint frames.
        if (! silentIn) [[likely]]
            faint = 0;
        else
        {
            faint = isFaint(written, kFaintLine) ? faint + 1 : 0;
            if (letGo)
            {
                kernel.letFaintStateGo();
                // Only the frame that completes the count clears the line: no
                // type writes more than its input and what it read from the
                // line, so from then on silent input writes exact zeros.
                if (faint == line.size)
                {
                    std::fill(line.data, line.data + line.size, Stereo {});
                    quiet = std::max(quiet, line.size);
                }
            }
        }
        if (++line.write == line.size)
            line.write = 0;
        output[i] = out;
    }
    if (! allFinite(output, count)) [[unlikely]]
        for (int i = 0; i < count; ++i)
            if (! isFinite(output[i]))
                output[i] = {};
    kernel.store(unit);
    unit.writeIndex = line.write;
    unit.quietFrames = quiet;
    unit.faintFrames = faint;
    unit.lfoPhase = phase;
}

// One family of types each, dispatching on the type once per span.
void runDelayEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                    int count);
void runModulationEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                         int count);
void runFilterEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                     int count);
void runDynamicsEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out,
                       int count);

} // namespace kiv::dsp::span
