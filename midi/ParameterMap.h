#pragma once

#include "midi/Parameter.h"

#include <array>
#include <cstdint>

namespace kiv::midi
{
// Controller number of each controller-mapped parameter 0..34, in parameter order.
constexpr int controlMapSize = 35;
inline constexpr std::array<std::uint8_t, controlMapSize> defaultControlMap = {
    70, 14, 15, 89, 90, 87, 88, 82, 74, 71, 79, 84, 83, 5, 10, 75, 7, 86, // 0..17
    85, 91, 81, 80, // 18..21
    12, 92, 93, 20, 13, 94, 95, 21, 24, 25, 26, 22, 23, // 22..34
};

// Drum part p owns the 32 NRPNs from drumNrpnBase + drumNrpnStride * p on the drum channel.
constexpr int drumNrpnBase = 1184;
constexpr int drumNrpnStride = 32;

constexpr int drumNrpn(int part, int slot) { return drumNrpnBase + drumNrpnStride * part + slot; }

// NRPN of the PCM wave and of the fine tuning, on any synth part's channel.
constexpr int synthWaveNrpn = 1025;
constexpr int synthTuneNrpn = 1026;

// NRPN value of a channel with no NRPN selected (MSB and LSB 127).
constexpr int noNrpn = 127 * 128 + 127;

// What a data entry under an NRPN changes.
struct NrpnTarget
{
    bool found = false;
    Parameter parameter = Parameter::SynthMode;
    int part = -1; // the drum part for drum parameters, else -1
    bool fourteenBit = false; // value MSB * 128 + LSB, sent on CC 6 and on CC 38; else the MSB on CC 6 only
};

// Looks an NRPN up in the drum channel's table (drum parameters and the global NRPNs).
NrpnTarget findDrumChannelNrpn(int nrpn);

// Looks an NRPN up in the synth channels' table (wave and tuning).
NrpnTarget findSynthChannelNrpn(int nrpn);
} // namespace kiv::midi
