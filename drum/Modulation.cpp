/*
 * Maps a speed setting onto an exponential rate curve, so equal steps multiply the rate equally;
 * speed is not clamped here.
 */
#include "drum/Modulation.h"

#include <cmath>

namespace kiv::drum
{
double modulationRateFactor(int modSpeed, bool bpmSync) noexcept
{
    const double speed = modSpeed / 127.0;
    if (bpmSync)
        return (1.0 / 60.0) / (32.0 * std::exp2(-9.0 * speed));
    return 0.1 * std::pow(200.0, speed);
}
} // namespace kiv::drum
