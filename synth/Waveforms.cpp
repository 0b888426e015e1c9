/*
 * Gives the waveform values and edit-to-pitch curves that the oscillator modes build on. The plain
 * shapes expect a phase in 0..1, whereas waveform wraps its own. groupShape and subShape split one
 * wave number into two shapes, and the interval functions return octaves, ready for exp2.
 */
#include "synth/Waveforms.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

namespace kiv::synth
{
namespace
{
double wrapPhase(double phase) { return phase - std::floor(phase); }
} // namespace

double sawShape(double phase) { return 2.0 * phase - 1.0; }

double squareShape(double phase) { return phase < 0.5 ? 1.0 : -1.0; }

double triangleShape(double phase) { return 1.0 - 4.0 * std::abs(phase - 0.5); }

double sineShape(double phase) { return std::sin(2.0 * std::numbers::pi * phase); }

double plainShape(int shape, double phase, Random& random)
{
    switch (shape)
    {
        case 0: return sawShape(phase);
        case 1: return squareShape(phase);
        case 2: return triangleShape(phase);
        case 3: return sineShape(phase);
        // Shapes from 4 up are noise, which ignores the phase and advances the shared generator.
        default: return shape < 0 ? sawShape(phase) : random.next();
    }
}

double groupShape(int wave, double phase, Random& random)
{
    // Wave 7 gives shape 1 here and shape 2 in subShape. Only subShape can reach noise, as 19 / 5
    // is 3.
    return plainShape(std::clamp(wave, 0, 19) / 5, phase, random);
}

double subShape(int wave, double phase, Random& random)
{
    return plainShape(std::clamp(wave, 0, 19) % 5, phase, random);
}

double waveform(int shape, int amount, double phase, Random& random)
{
    const double c = std::clamp(amount / 127.0, 0.0, 1.0);
    phase = wrapPhase(phase);
    switch (std::max(shape, 0))
    {
        case 0: return (phase < 0.5 ? c : -c) + (1.0 - c) * sawShape(phase);
        case 1:
            // The pulse narrows as amount grows; at 127 its width would be 0, leaving a constant
            // -1, so silence is returned instead.
            if (amount >= 127)
                return 0.0;
            return phase < (1.0 - c) * 0.5 ? 1.0 : -1.0;
        case 2: return c * triangleShape(wrapPhase(3.0 * phase)) + (1.0 - c) * triangleShape(phase);
        case 3:
        {
            const double theta = 2.0 * std::numbers::pi * phase;
            const double sine = std::sin(theta);
            return c * std::sin(2.0 * c * sine + theta) + (1.0 - c) * sine;
        }
        default: return random.next();
    }
}

double signedInterval(int edit2)
{
    const int magnitude = std::abs(std::clamp(edit2, -127, 127));
    // The first 47 steps cover one octave, then each 16 add another: 63 gives 2 and 127 gives 6.
    const double octaves = magnitude <= 47 ? magnitude / 47.0 : 1.0 + (magnitude - 47) * 0.0625;
    return edit2 < 0 ? -octaves : octaves;
}

double upwardInterval(int edit2) { return std::clamp(edit2, 0, 127) / 31.75; }

double wideInterval(int edit2) { return 7.0 * std::clamp(edit2 / 127.0, 0.0, 1.0); }
} // namespace kiv::synth
