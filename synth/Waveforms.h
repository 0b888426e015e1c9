#pragma once

#include "synth/Random.h"

namespace kiv::synth
{
// Basic shapes of a phase 0..1.
double sawShape(double phase);
double squareShape(double phase);
double triangleShape(double phase);
double sineShape(double phase);

// Plain shape by number: 0 saw, 1 square, 2 triangle, 3 sine, 4 (and above) noise.
double plainShape(int shape, double phase, Random& random);

// Shapes picked by a wave number 0..19: the group is saw for 0..4, square 5..9, triangle
// 10..14, sine 15..19; the sub shape is the plain shape (wave mod 5).
double groupShape(int wave, double phase, Random& random);
double subShape(int wave, double phase, Random& random);

// A shape that morphs with an edit amount 0..127: 0 saw to square, 1 pulse width,
// 2 triangle to tripled triangle, 3 self-modulated sine, 4 and above noise.
double waveform(int shape, int amount, double phase, Random& random);

// Intervals in octaves taken from edit 2: signed (+-1 octave at 47, +-2 at 63, up to 6
// at 127), upward 0..4 and wide 0..7.
double signedInterval(int edit2);
double upwardInterval(int edit2);
double wideInterval(int edit2);
} // namespace kiv::synth
