#pragma once

#include <cmath>

namespace kiv::factory
{
// tanh drive normalised so that full scale stays full scale; amount <= 0 is clean.
inline double drive(double x, double amount)
{
    if (amount <= 1e-6)
        return x;
    return std::tanh(x * amount) / std::tanh(amount);
}

// Keeps the signal below 1 while bending only its loudest parts.
inline double softClip(double x) { return std::tanh(x); }

// Reduces resolution to `levels` steps per unit: the grit of early samplers.
inline double crush(double x, double levels) { return std::round(x * levels) / levels; }
} // namespace kiv::factory
