/*
 * Finds the parameter behind an NRPN number. The drum channel lookup computes part and slot for
 * the drum blocks and searches a table for the global numbers, while the synth lookup compares two
 * fixed numbers. An unknown number gives a target with found false.
 */
#include "midi/ParameterMap.h"

namespace kiv::midi
{
namespace
{
// Offsets within a drum part's NRPN block of its 7-bit parameters 36..49, in that order.
constexpr std::array<int, 14> drumSlots = { 1, 7, 8, 9, 10, 11, 13, 14, 15, 16, 17, 18, 19, 20 };

struct GlobalNrpn
{
    int nrpn;
    Parameter parameter;
    bool fourteenBit;
};

constexpr std::array<GlobalNrpn, 8> globalNrpns = { {
    { 1504, Parameter::SynthAccentLevel, false },
    { 1505, Parameter::SynthAccentMotion, false },
    { 1506, Parameter::DrumAccentLevel, false },
    { 1507, Parameter::DrumAccentMotion, false },
    { 1520, Parameter::Swing, false },
    { 1521, Parameter::RollType, false },
    { 1527, Parameter::SynthMutes, true },
    { 1528, Parameter::DrumMutes, true },
} };
} // namespace

NrpnTarget findDrumChannelNrpn(int nrpn)
{
    const int first = drumNrpn(0, 0);
    // The start of a tenth block serves as the exclusive end, 1472, which lies below the first
    // global NRPN.
    const int end = drumNrpn(9, 0);
    if (nrpn >= first && nrpn < end)
    {
        // For 1217 the distance is 33, which gives part 1 and slot 1, the pitch of the second drum
        // part.
        const int part = (nrpn - first) / drumNrpnStride;
        const int slot = (nrpn - first) % drumNrpnStride;
        // Sample numbers go beyond 127, so this slot takes a 14-bit value.
        if (slot == 0)
            return { true, Parameter::DrumSample, part, true };
        // The position in drumSlots is added to DrumPitch, so the table order must follow the
        // enum.
        for (std::size_t i = 0; i < drumSlots.size(); ++i)
            if (drumSlots[i] == slot)
                return { true, static_cast<Parameter>(static_cast<int>(Parameter::DrumPitch) + static_cast<int>(i)),
                         part, false };
        return {};
    }
    for (const GlobalNrpn& entry : globalNrpns)
        if (entry.nrpn == nrpn)
            return { true, entry.parameter, -1, entry.fourteenBit };
    return {};
}

NrpnTarget findSynthChannelNrpn(int nrpn)
{
    if (nrpn == synthWaveNrpn)
        return { true, Parameter::SynthWave, -1, false };
    if (nrpn == synthTuneNrpn)
        return { true, Parameter::SynthTuneCents, -1, false };
    return {};
}
} // namespace kiv::midi
