/*
 * Provides an FM tone, a filtered plucked string and a register-dependent decay time for the
 * struck and plucked waves. Both tone functions return `seconds` of samples and limit their
 * bandwidth to `topHz`, one by lowering the modulation, the other by filtering.
 */
#include "tools/factory/pcm/ToneShapes.h"

#include "tools/factory/dsp/Envelopes.h"
#include "tools/factory/dsp/Filters.h"
#include "tools/factory/dsp/KarplusString.h"
#include "tools/factory/dsp/Oscillators.h"

#include <algorithm>
#include <cmath>

namespace kiv::factory
{
std::vector<double> fmTone(double hz, double ratio, double index, double indexDecay, double decay, double seconds,
                           double topHz)
{
    // Carson's rule: sidebands reach about (index + 1) modulator steps from the carrier.
    const double room = (topHz - hz) / (hz * ratio) - 1.0;
    // For 1000 Hz, ratio 3 and a limit of 10 kHz the room is 2, so an index of 5 is cut to 2. With
    // no room it becomes 0, a plain sine.
    const double usable = std::clamp(room, 0.0, index);
    std::vector<double> out(static_cast<std::size_t>(seconds * sampleRate));
    Phase carrier, modulator;
    for (std::size_t i = 0; i < out.size(); ++i)
    {
        const double t = static_cast<double>(i) / sampleRate;
        const double depth = usable * std::exp(-t / indexDecay);
        const double m = std::sin(twoPi * modulator.advance(hz * ratio));
        out[i] = std::sin(twoPi * (carrier.advance(hz) + depth * m / twoPi)) * attackDecay(t, 0.001, decay);
    }
    return out;
}

std::vector<double> pluckedString(double hz, double brightness, double damping, double decay, double seconds,
                                  double topHz, std::uint64_t seed)
{
    // Multiplied once per period, this reaches a thousandth after `decay` seconds.
    const double gain = std::pow(0.001, 1.0 / (decay * hz));
    KarplusString string(hz, brightness, damping, gain, seed);
    Biquad a, b;
    a.setLowpass(topHz, 0.707);
    b.setLowpass(topHz, 0.707);
    std::vector<double> out(static_cast<std::size_t>(seconds * sampleRate));
    for (double& x : out)
        x = b.process(a.process(string.next()));
    return out;
}

double decayAt(double hz, double decayAtMiddleC)
{
    // An octave above middle C the factor is about 0.73.
    return decayAtMiddleC * std::clamp(std::pow(261.63 / hz, 0.45), 0.35, 2.5);
}
} // namespace kiv::factory
