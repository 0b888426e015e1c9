#pragma once

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Oscillators.h"

#include <array>
#include <cstddef>

namespace kiv::factory
{
// One partial of a struck body: frequency as a ratio of the fundamental, level and the
// time it takes to fall by 60 dB.
struct Mode
{
    double ratio = 1.0;
    double level = 0.0;
    double decay = 0.1;
};

// A bank of decaying sine partials: drum membranes, bars, bells and metal plates are
// all sums of such modes with their own ratios.
template <std::size_t N>
class ModalBody
{
public:
    explicit ModalBody(const std::array<Mode, N>& body) : modes(body) {}

    // `frequency` is the fundamental at this sample, so a pitch bend moves all modes.
    double next(double t, double frequency)
    {
        double sum = 0.0;
        for (std::size_t i = 0; i < N; ++i)
        {
            if (modes[i].level == 0.0)
                continue;
            sum += modes[i].level * sineAt(phases[i].advance(frequency * modes[i].ratio)) * decay60(t, modes[i].decay);
        }
        return sum;
    }

private:
    std::array<Mode, N> modes;
    std::array<Phase, N> phases{};
};
} // namespace kiv::factory
