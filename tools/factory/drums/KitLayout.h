#pragma once

#include "tools/factory/dsp/StereoSound.h"

#include <string>

namespace kiv::factory
{
constexpr int kitSlotCount = 207;

enum class Family
{
    Kick,
    Snare,
    Clap,
    Hat,
    Tom,
    Percussion,
    Cymbal,
    Effect,
    TonalHit
};

// Where a slot's sound comes from: a family and its index within that family.
struct SlotSource
{
    Family family;
    int index;
};

// Slots 1..9 are the kit the default parts play (kick, snare, shaker, clap, tom, closed
// and open hat, crash, ride); after them come whole families in the order a drummer
// reads a kit: kicks, snares, claps, hats, toms, percussion, cymbals, effects, tonal hits.
SlotSource slotSource(int slot);

// Rendered, levelled and faded sound of slot 1..207.
StereoSound renderSlot(int slot);

// "001.wav" .. "207.wav".
std::string slotFileName(int slot);

const char* familyName(Family family);

// What the sound of a family's index is ("Snare Brush"), and of slot 1..207;
// every name within a kit is different.
std::string soundName(SlotSource source);
std::string slotName(int slot);
} // namespace kiv::factory
