#pragma once

#include "tools/factory/dsp/Random.h"

namespace kiv::factory
{
class WhiteNoise
{
public:
    explicit WhiteNoise(std::uint64_t seed) : random(seed) { }
    double next() { return random.bipolar(); }

private:
    Random random;
};

// Pink noise by Paul Kellet's economy filter: -3 dB per octave from white noise.
class PinkNoise
{
public:
    explicit PinkNoise(std::uint64_t seed) : white(seed) { }

    double next()
    {
        const double w = white.next();
        b0 = 0.99765 * b0 + w * 0.0990460;
        b1 = 0.96300 * b1 + w * 0.2965164;
        b2 = 0.57000 * b2 + w * 1.0526913;
        return (b0 + b1 + b2 + w * 0.1848) * 0.25;
    }

private:
    WhiteNoise white;
    double b0 = 0.0;
    double b1 = 0.0;
    double b2 = 0.0;
};
} // namespace kiv::factory
