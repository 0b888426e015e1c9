#pragma once

#include "tools/factory/pcm/RenderedWave.h"

#include <string>
#include <vector>

namespace kiv::factory
{
constexpr int pcmWaveCount = 76;

struct ZonePlan
{
    int lowKey;
    int highKey;
    int rootKey;
};

// One wave of the factory PCM set: a name for its files and its zones.
struct PcmWaveSpec
{
    std::string name;
    std::vector<ZonePlan> zones;
};

// Waves 1..76: analogue shapes (1-12), organs (13-20), keyboards (21-28), bells and mallets
// (29-36), strings, pads and brass (37-46), voices (47-53), plucked strings (54-61),
// basses (62-69), noises (70-76).
PcmWaveSpec pcmWaveSpec(int wave);

// Renders one zone, finished (levelled, faded, loop intact).
RenderedWave renderPcmZone(int wave, const ZonePlan& zone, int zoneIndex);
} // namespace kiv::factory
