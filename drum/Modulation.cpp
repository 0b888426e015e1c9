#include "drum/Modulation.h"

#include <cmath>

namespace kiv::drum
{
double modulationValue(const DrumVoice& voice) noexcept
{
    if (voice.modDepth == 0)
        return 0.0;
    const double phase = voice.modPhase;
    double w = 0.0;
    switch (voice.modType)
    {
    case modtype::saw:
        w = 2.0 * phase - 1.0;
        break;
    case modtype::square:
        w = phase < 0.5 ? 1.0 : -1.0;
        break;
    case modtype::triangle:
        w = 1.0 - 4.0 * std::abs(phase - 0.5);
        break;
    case modtype::sampleAndHold:
        w = voice.modHold;
        break;
    case modtype::envelope:
        w = std::exp(-5.0 * voice.elapsed / voice.egTime);
        break;
    default:
        break;
    }
    return voice.modDepth / 63.0 * w;
}

double modulationRateFactor(int modSpeed, bool bpmSync) noexcept
{
    const double speed = modSpeed / 127.0;
    if (bpmSync)
        return (1.0 / 60.0) / (32.0 * std::exp2(-9.0 * speed));
    return 0.1 * std::pow(200.0, speed);
}
} // namespace kiv::drum
