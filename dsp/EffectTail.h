#pragma once

#include "dsp/EffectSettings.h"

#include <array>

namespace kiv::dsp
{

// Seconds one effect keeps sounding after its input stops, until its echoes fall
// below thresholdDb (a negative level such as -60).
double effectTailSeconds(const EffectSettings& settings, double tempo, double thresholdDb);

// Tail of the three units with their chains: a chained unit's tail runs on through
// the next one, and a unit feeding the next is heard only through it.
double effectChainTailSeconds(const std::array<EffectSettings, 3>& settings, bool chain12, bool chain23, double tempo,
                              double thresholdDb);

} // namespace kiv::dsp
