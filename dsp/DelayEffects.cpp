// Delay-line effects: room, the three cross-feedback delays, slice repeat and chorus.
#include "dsp/DelayNoteValue.h"
#include "dsp/EffectSpan.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::dsp::span
{

namespace
{

float monoOf(Stereo in) { return (in.left + in.right) * 0.5f; }

// Repeat length of the slice effect in sixteenth notes, by edit 1.
double sliceMultiplier(int b1)
{
    struct Band
    {
        int last;
        double multiplier;
    };
    static constexpr Band kBands[] = { { 1, 128.0 },      { 5, 32.0 }, { 9, 16.0 },       { 13, 12.0 },
                                       { 21, 8.0 },       { 25, 6.0 }, { 33, 4.0 },       { 37, 3.0 },
                                       { 41, 8.0 / 3.0 }, { 49, 2.0 }, { 53, 4.0 / 3.0 }, { 83, 1.0 } };
    // The first band whose upper end reaches b1 wins, so the table must stay in rising order: 6
    // falls in the band ending at 9 and gives 16.
    for (const Band& band : kBands)
        if (b1 <= band.last)
            return band.multiplier;
    // Above 83 the length falls in steps from 0.9 to 0.1 of a sixteenth: 84 gives step 0, and 127
    // gives 903 / 44 = 20 in whole numbers.
    const int steps = std::min(20, (21 * b1 - 1764) / 44);
    return 0.9 - 0.8 * steps / 20.0;
}

// Two taps of a short line, crossed and fed back.
struct Room : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }

    // The taps hold for the span, so they are split into whole frames and a
    // fraction once here rather than every frame.
    Room(const EffectProcessor& unit, const Params& p)
        : t1(tapOf((0.031 + 0.023 * p.e1) * p.rate, unit.delayFrames())),
          t2(tapOf((0.043 + 0.061 * p.e1) * p.rate, unit.delayFrames())),
          g(0.35f + 0.55f * p.e1),
          e2(p.e2)
    {
    }

    Stereo step(Line& line, float&, Stereo in) const
    {
        const Stereo r1 = line.read(t1);
        const Stereo r2 = line.read(t2);
        const Stereo a { (r1.left + r2.right) * 0.5f, (r1.right + r2.left) * 0.5f };
        const float mono = monoOf(in);
        line.put({ mono + g * a.left, mono + g * a.right });
        return { in.left + e2 * a.left, in.right + e2 * a.right };
    }

    Tap t1;
    Tap t2;
    float g;
    float e2;
};

// Types 1 (tempo-synced) and 2 (free time): ping-pong, each side feeds the other.
// The sweep phase moves on though these types never hear it.
struct PingPong : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }

    PingPong(const EffectProcessor& unit, std::uint8_t type, const Params& p)
        : tap(tapOf(type == 2 ? (0.001 + 0.36 * p.e1) * p.rate : delayNoteBeats(p.e1) * 60.0 * p.rate / p.bpm,
                    unit.delayFrames())),
          f(0.05f + 0.85f * p.e2),
          e2(p.e2),
          sweep(delaySweepStep(p.rate))
    {
    }

    Stereo step(Line& line, float& phase, Stereo in) const
    {
        const Stereo r = line.read(tap);
        const Stereo x { r.right, r.left };
        line.put({ in.left + f * x.left, in.right + f * x.right });
        phase += sweep;
        return { in.left + e2 * x.left, in.right + e2 * x.right };
    }

    Tap tap;
    float f;
    float e2;
    float sweep;
};

// Type 3: a tempo-synced delay whose time a slow sine sweeps, fed back in mono.
// Its sweep moves on in silence too, as it is heard when sound returns. Its
// taps for a chunk are worked out ahead, as the chorus's are.
template <bool kAhead>
struct ModulatedDelay : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }

    ModulatedDelay(const Params& p, const Tap* tapTable)
        : base(delayNoteBeats(p.e1) * 60.0 * p.rate / p.bpm),
          depth(0.003 * p.rate),
          f(0.05f + 0.85f * p.e2),
          e2(p.e2),
          sweep(delaySweepStep(p.rate)),
          taps(tapTable)
    {
    }

    // The taps of count frames (at most kSweepChunk) from phase on a line of
    // size frames.
    void sweepAhead(float phase, std::uint64_t size, Tap* out, int count) const
    {
        float phases[kSweepChunk];
        sweepPhases(phase, sweep, true, phases, count);
        for (int i = 0; i < count; ++i)
            out[i] = tapAt(phases[i], size);
    }

    Tap tapAt(float phase, std::uint64_t size) const { return tapOf(base + depth * std::sin(phase), size); }

    void idleFrame(float& phase)
    {
        if constexpr (kAhead)
            ++next;
        sweepFrame(phase, sweep);
    }

    Stereo step(Line& line, float& phase, Stereo in)
    {
        Tap tap;
        if constexpr (kAhead)
            tap = taps[next++];
        else
            tap = tapAt(phase, line.size);
        const Stereo r = line.read(tap);
        const float mono = monoOf(in);
        line.put({ mono + f * r.left, mono + f * r.right });
        phase += sweep;
        return { in.left + e2 * r.left, in.right + e2 * r.right };
    }

    double base;
    double depth;
    float f;
    float e2;
    float sweep;
    const Tap* taps;
    int next = 0;
};

// Captures the line every period and loops the slice just before the capture.
struct SliceRepeat : KernelBase
{
    SliceRepeat(const EffectProcessor& unit, const Params& p)
        : size(unit.delayLine.size()), counter(unit.counter), holdIndex(unit.holdIndex), dry(1.0f - p.e2), e2(p.e2)
    {
        const double sixteenth = 15.0 * p.rate / p.bpm;
        const double multiplier = sliceMultiplier(p.b1);
        period = static_cast<std::uint64_t>(std::max(1.0, std::trunc(multiplier * sixteenth)));
        slice = std::min((1.0 - 0.65 * (p.b1 % 4) / 3.0) * sixteenth / 2.0, static_cast<double>(period) / 2.0);
        frames = static_cast<std::uint64_t>(std::max(1.0, std::trunc(slice)));
        held = holdIndex % size;
    }

    Stereo step(Line& line, float&, Stereo in)
    {
        counter += 1;
        if (counter >= period)
        {
            counter = 0;
            holdIndex = line.write;
            held = holdIndex % size;
        }
        // (write + n - held) mod n with both below n.
        const std::uint64_t age = line.write >= held ? line.write - held : line.write + size - held;
        const Stereo r = line.read(slice + static_cast<double>(age) - static_cast<double>(counter % frames));
        const float mono = monoOf(in);
        line.put({ mono, mono });
        return { dry * in.left + e2 * r.left, dry * in.right + e2 * r.right };
    }

    void store(EffectProcessor& unit) const
    {
        unit.counter = counter;
        unit.holdIndex = holdIndex;
    }

    std::uint64_t size;
    std::uint64_t counter;
    std::uint64_t holdIndex;
    std::uint64_t held = 0;
    std::uint64_t period = 1;
    std::uint64_t frames = 1;
    double slice = 0.0;
    float dry;
    float e2;
};

// A short swept delay with feedback; edit 1 at zero holds the sweep still.
// The sweep's taps for a chunk are worked out before its frames: the phase
// moves the same way whatever the input, and each frame would otherwise wait
// on its own sine and tap, which is most of the frame's time.
template <bool kAhead>
struct Chorus : KernelBase
{
    static constexpr bool kCanIdle = true;
    bool settled() const { return true; }

    void idleFrame(float& phase)
    {
        if constexpr (kAhead)
            ++next;
        if (moving)
            sweepFrame(phase, speed);
    }

    Chorus(const Params& p, const Tap* tapTable)
        : rate(p.rate),
          centre(0.012 - 0.01 * p.e2),
          depth(0.006 - 0.005 * p.e2),
          feedback(0.1f + 0.35f * p.e2),
          wet(0.2f + 0.7f * p.e2),
          moving(p.b1 != 0),
          speed(chorusSweepStep(p.e1, p.rate)),
          taps(tapTable)
    {
    }

    // The taps of count frames (at most kSweepChunk) from phase on a line of
    // size frames.
    void sweepAhead(float phase, std::uint64_t size, Tap* out, int count) const
    {
        float phases[kSweepChunk];
        sweepPhases(phase, speed, moving, phases, count);
        // Only the first phase can lie outside the sweep's range: each step
        // after it wraps.
        double sines[kSweepChunk];
        sines[0] = sweepSin(static_cast<double>(phase));
        for (int i = 1; i < count; ++i)
            sines[i] = sweepSinNear(static_cast<double>(phases[i]));
        for (int i = 0; i < count; ++i)
            out[i] = tapOf(rate * (centre + depth * sines[i]), size);
    }

    // The same tap for one frame on its own.
    Tap tapAt(float phase, std::uint64_t size) const
    {
        return tapOf(rate * (centre + depth * sweepSin(static_cast<double>(phase))), size);
    }

    Stereo step(Line& line, float& phase, Stereo in)
    {
        Tap tap;
        if constexpr (kAhead)
            tap = taps[next++];
        else
            tap = tapAt(phase, line.size);
        const Stereo r = line.read(tap);
        line.put({ in.left + feedback * r.left, in.right + feedback * r.right });
        if (moving)
            phase += speed;
        return { in.left + wet * r.left, in.right + wet * r.right };
    }

    double rate;
    double centre;
    double depth;
    float feedback;
    float wet;
    bool moving;
    float speed;
    const Tap* taps;
    int next = 0;
};

// count frames of a kernel whose taps are worked out ahead, chunk by chunk.
// Kept out of line: its tables would make every call's stack frame large,
// and a frame at a time between events would pay to set that up.
template <template <bool> class Kernel>
[[gnu::noinline]] void runSweptAhead(EffectProcessor& unit, const Params& p, const Stereo* in, Stereo* out, int count)
{
    Tap taps[kSweepChunk];
    for (int from = 0; from < count; from += kSweepChunk)
    {
        const int n = std::min(kSweepChunk, count - from);
        const Kernel<true> kernel(p, taps);
        kernel.sweepAhead(unit.lfoPhase, unit.delayFrames(), taps, n);
        run(unit, kernel, in + from, out + from, n);
    }
}

// A few frames (a frame at a time between events) take their taps as they
// go: working them out ahead only pays over a longer span. Both forms take
// the same steps, so they give the same bits.
template <template <bool> class Kernel>
void runSwept(EffectProcessor& unit, const Params& p, const Stereo* in, Stereo* out, int count)
{
    if (count < 8)
        run(unit, Kernel<false>(p, nullptr), in, out, count);
    else
        runSweptAhead<Kernel>(unit, p, in, out, count);
}

} // namespace

void runDelayEffect(EffectProcessor& unit, std::uint8_t type, const Params& p, const Stereo* in, Stereo* out, int count)
{
    switch (type)
    {
        case 0: run(unit, Room(unit, p), in, out, count); break;
        case 1:
        case 2: run(unit, PingPong(unit, type, p), in, out, count); break;
        case 3: runSwept<ModulatedDelay>(unit, p, in, out, count); break;
        case 4: run(unit, SliceRepeat(unit, p), in, out, count); break;
        default: runSwept<Chorus>(unit, p, in, out, count); break;
    }
}

} // namespace kiv::dsp::span
