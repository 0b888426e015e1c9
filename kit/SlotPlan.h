#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kiv::kit
{
// What an imported file's name says it is.
enum class SoundKind
{
    Kick,
    Snare,
    Rim,
    Clap,
    ClosedHat,
    OpenHat,
    Tom,
    Crash,
    Ride,
    Cowbell,
    Shaker,
    Percussion,
    Other // the name matches no part of a kit
};

// The kind a file name (without extension) names: "BD_01" and "Kick hard" are
// kicks, "OH" and "Hat open" open hats, "Cowbell" a cowbell, "Zap" Other.
SoundKind soundKindOf(std::string_view stem);

// The slot (1..slotCount) each file takes in an imported kit, 0 for a file
// that finds no slot. The first nine slots are the ones the nine drum parts
// play by default (kick, snare, shaker, clap, tom, closed hat, open hat,
// crash, ride): each takes the first file of its kind, in name order. The other
// files follow in kit order (kicks, snares, rims, claps, closed and open hats,
// toms, crashes, rides, cowbells, shakers, percussion, then names that match no
// kind), each kind in name order; they fill the first nine slots left empty
// before slot 10 onwards, so every part plays a sound while there are files.
// Stems are compared without regard to case; equal stems keep their order.
std::vector<int> planSlots(const std::vector<std::string>& stems, int slotCount);
} // namespace kiv::kit
