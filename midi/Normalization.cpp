/*
 * Converts received values to the form the processor stores. normalizedForProcessor clamps data2
 * and passes it to normalizedValue, which picks a conversion by parameter and leaves unlisted
 * parameters as they are.
 */
#include "midi/Normalization.h"

#include <algorithm>

namespace kiv::midi
{
int swingPercentForValue(int value) { return std::min(50 + std::max(value, 0) / 5, 75); }

int swingPercentFromNormalized(int value) { return std::min(50 + std::max(value, 0) * 25 / 127, 75); }

int tuneCentsForValue(int value)
{
    // The outer ranges move one cent per step and the middle one cent per two steps. The pieces
    // meet without a jump: 37 and 38 both give -13, 89 gives 12 and 90 gives 13.
    if (value < 38)
        return std::max(value, 0) - 50;
    if (value <= 89)
        return (value - 64) / 2;
    return std::min(value, 127) - 77;
}

namespace
{
// Smallest stored value whose swing percentage is the one asked for, so that the processor's
// own conversion lands on exactly that percentage.
int swingNormalized(int value)
{
    // For example 10 asks for 52 %, and 11 is the first stored value that gives 52, since 11 * 25
    // / 127 is 2.
    const int percent = swingPercentForValue(value);
    for (int w = 0; w <= 127; ++w)
        if (swingPercentFromNormalized(w) == percent)
            return w;
    return 127;
}

int threeWay(int value) { return value < 43 ? 0 : value < 86 ? 1 : 2; }

int modType(int value) { return value < 64 ? value / 16 : 4; }
} // namespace

int normalizedValue(Parameter parameter, int v)
{
    switch (parameter)
    {
        case Parameter::SynthMode:
        case Parameter::Fx1Type:
        case Parameter::Fx2Type:
        case Parameter::Fx3Type: return std::min(v / 8, 15);
        case Parameter::SynthModType:
        case Parameter::DrumModType: return modType(v);
        case Parameter::SynthModDest: return v < 16 ? 0 : v < 32 ? 3 : v < 48 ? 4 : v < 64 ? 5 : v < 80 ? 1 : 2;
        case Parameter::SynthFilter:
        case Parameter::FxChain: return std::min(v / 32, 3);
        case Parameter::SynthSelect:
        case Parameter::DrumSelect: return threeWay(v);
        // Sample numbers start at 1, so the result is 1..207.
        case Parameter::DrumSample: return std::min(v, 206) + 1;
        case Parameter::DrumModDest: return v < 16 ? 0 : v < 80 ? 1 : 2;
        case Parameter::Swing: return swingNormalized(v);
        // The offset keeps the stored value positive: -50..50 cents become 14..114.
        case Parameter::SynthTuneCents: return tuneCentsForValue(v) + 64;
        default: return v;
    }
}

Event normalizedForProcessor(const Event& event)
{
    Event result = event;
    if (event.type == EventType::Parameter)
        result.data2 = normalizedValue(event.parameter, std::clamp(event.data2, 0, 16383));
    return result;
}
} // namespace kiv::midi
