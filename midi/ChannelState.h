#pragma once

#include <cstdint>

namespace kiv::midi
{
// Controller state the router keeps for one MIDI channel: the bank select pair for
// program changes and the selected NRPN with its data entry bytes.
struct ChannelState
{
    std::uint8_t bankMsb = 0;
    std::uint8_t bankLsb = 0;
    std::uint8_t nrpnMsb = 127;
    std::uint8_t nrpnLsb = 127;
    std::uint8_t dataMsb = 0;
    std::uint8_t dataLsb = 0;

    int nrpn() const { return nrpnMsb * 128 + nrpnLsb; }
    int data14() const { return dataMsb * 128 + dataLsb; }
};
} // namespace kiv::midi
