#include "drum/ParametersFromKnobs.h"

#include <algorithm>
#include <cmath>

namespace kiv::drum
{
namespace
{
// A knob value that isn't a number counts as the bottom of its range, so the conversion
// to int below is always defined.
int roundedKnob(double knob, double low, double high, double scale) noexcept
{
    const double clamped = std::isnan(knob) ? low : std::clamp(knob, low, high);
    return int(std::nearbyint(clamped * scale));
}
} // namespace

Parameters parametersFromKnobs(int sample, double pitchKnob, int egTime, bool ampEg, double levelKnob, double panKnob,
                               bool accentEnabled, int modType, int modDest, int modSpeed, int modDepth,
                               bool modBpmSync) noexcept
{
    Parameters p;
    p.sample = sample;
    p.pitch = roundedKnob(pitchKnob - 0.5, -0.5, 0.5, 126.0);
    p.egTime = egTime;
    p.ampEg = ampEg;
    p.level = roundedKnob(levelKnob, 0.0, 1.0, 127.0);
    p.pan = roundedKnob(panKnob, -1.0, 1.0, 63.0);
    p.accentEnabled = accentEnabled;
    p.roll = false;
    p.modType = std::uint8_t(std::clamp(modType, 0, 4));
    p.modDest = std::uint8_t(std::clamp(modDest, 0, 2));
    p.modSpeed = modSpeed;
    p.modDepth = modDepth;
    p.modBpmSync = modBpmSync;
    return p;
}
} // namespace kiv::drum
