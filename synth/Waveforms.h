#pragma once

#include "synth/FastMath.h"
#include "synth/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

// The shapes are defined here so that the per-sample voice and its span loops inline the
// very same code; both must give bit-identical samples.
namespace kiv::synth
{
// The fractional part of a phase.
inline double wrapPhase(double phase) { return phase - std::floor(phase); }

// Basic shapes of a phase 0..1.
inline double sawShape(double phase) { return 2.0 * phase - 1.0; }
inline double squareShape(double phase) { return phase < 0.5 ? 1.0 : -1.0; }
inline double triangleShape(double phase) { return 1.0 - 4.0 * std::abs(phase - 0.5); }
// The lean sine is far finer than the float samples it ends in.
inline double sineShape(double phase) { return fastmath::sinTwoPiLean(phase); }

// Plain shape by number: 0 saw, 1 square, 2 triangle, 3 sine, 4 (and above) noise.
inline double plainShape(int shape, double phase, Random& random)
{
    switch (shape)
    {
        case 0: return sawShape(phase);
        case 1: return squareShape(phase);
        case 2: return triangleShape(phase);
        case 3: return sineShape(phase);
        default: return shape < 0 ? sawShape(phase) : random.next();
    }
}

// Shapes picked by a wave number 0..19: the group is saw for 0..4, square 5..9, triangle
// 10..14, sine 15..19; the sub shape is the plain shape (wave mod 5).
inline int groupShapeOf(int wave) { return std::clamp(wave, 0, 19) / 5; }
inline int subShapeOf(int wave) { return std::clamp(wave, 0, 19) % 5; }
inline double groupShape(int wave, double phase, Random& random)
{
    return plainShape(groupShapeOf(wave), phase, random);
}
inline double subShape(int wave, double phase, Random& random) { return plainShape(subShapeOf(wave), phase, random); }

// A shape that morphs with an edit amount 0..127: 0 saw to square, 1 pulse width,
// 2 triangle to tripled triangle, 3 self-modulated sine, 4 and above noise.
inline double waveform(int shape, int amount, double phase, Random& random)
{
    const double c = std::clamp(amount / 127.0, 0.0, 1.0);
    phase = wrapPhase(phase);
    switch (std::max(shape, 0))
    {
        case 0: return (phase < 0.5 ? c : -c) + (1.0 - c) * sawShape(phase);
        case 1:
            if (amount >= 127)
                return 0.0;
            return phase < (1.0 - c) * 0.5 ? 1.0 : -1.0;
        case 2: return c * triangleShape(wrapPhase(3.0 * phase)) + (1.0 - c) * triangleShape(phase);
        case 3:
        {
            const double theta = 2.0 * std::numbers::pi * phase;
            const double sine = sineShape(phase);
            return c * fastmath::sin(2.0 * c * sine + theta) + (1.0 - c) * sine;
        }
        default: return random.next();
    }
}

// Intervals in octaves taken from edit 2: signed (+-1 octave at 47, +-2 at 63, up to 6
// at 127), upward 0..4 and wide 0..7.
double signedInterval(int edit2);
double upwardInterval(int edit2);
double wideInterval(int edit2);
} // namespace kiv::synth
