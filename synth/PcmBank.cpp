/*
 * Looks up the zone that plays a note and keeps each zone's view pointing at its samples. Lookups
 * go from findWave() through findZone() to zones(), which turns a bad wave number into an empty
 * list, so the callers above it get null.
 */
#include "synth/PcmBank.h"

#include <algorithm>

namespace kiv::synth
{
namespace
{
// At namespace scope, so the audio thread never meets a first-use guard.
const std::vector<PcmBank::Zone> noZones;
} // namespace

const std::vector<PcmBank::Zone>& PcmBank::zones(int wave) const noexcept
{
    if (wave < 1 || wave > waveCount)
        return noZones;
    return waves[std::size_t(wave - 1)];
}

const PcmBank::Zone* PcmBank::findZone(int wave, int note) const noexcept
{
    const int key = std::clamp(note, 0, 127);
    // Where key ranges overlap, the earlier zone wins, so the order of the zones matters.
    for (const Zone& zone : zones(wave))
        if (zone.lowKey <= key && key <= zone.highKey)
            return &zone;
    return nullptr;
}

const PcmWave* PcmBank::findWave(int wave, int note) const noexcept
{
    const Zone* zone = findZone(wave, note);
    return zone != nullptr ? &zone->wave : nullptr;
}

// Any later change to a samples vector can leave its view stale, so this must be run again
// afterwards.
void PcmBank::bindWaves() noexcept
{
    for (auto& wave : waves)
        for (Zone& zone : wave)
        {
            zone.wave.data = zone.samples.empty() ? nullptr : zone.samples.data();
            zone.wave.frameCount = std::uint32_t(zone.samples.size());
        }
}

std::string PcmBank::pad3(int value)
{
    // 7 gives "007", and 1234 stays as it is.
    std::string digits = std::to_string(value);
    const bool negative = value < 0;
    // Zeros go after a minus sign, so -5 reads "-05" rather than "0-5".
    if (digits.size() < 3)
        digits.insert(negative ? 1 : 0, 3 - digits.size(), '0');
    return digits;
}
} // namespace kiv::synth
