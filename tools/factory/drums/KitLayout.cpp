/*
 * Turns a one-based slot number into a finished drum sound. The number is resolved to a family and
 * an index, first against a fixed table of nine default sounds and then against consecutive family
 * blocks. The family picks the renderer that builds the raw sound, and it also picks the loudness
 * target passed to the finishing step. Nothing is kept between calls, so slots can be rendered in
 * any order.
 */
#include "tools/factory/drums/KitLayout.h"

#include "tools/factory/dsp/Finish.h"
#include "tools/factory/drums/Claps.h"
#include "tools/factory/drums/Cymbals.h"
#include "tools/factory/drums/Effects.h"
#include "tools/factory/drums/Hats.h"
#include "tools/factory/drums/Kicks.h"
#include "tools/factory/drums/Percussion.h"
#include "tools/factory/drums/Snares.h"
#include "tools/factory/drums/TonalHits.h"
#include "tools/factory/drums/Toms.h"

#include <array>
#include <cstdio>

namespace kiv::factory
{
namespace
{
// Slot n reads entry n - 1, so the order here is the numbering. Adding or removing an entry also
// shifts the slots of the blocks below.
constexpr std::array<SlotSource, 9> defaultKit = { {
    { Family::Kick, 0 },
    { Family::Snare, 0 },
    { Family::Hat, 0 }, // shaker: the off-beat sixteenths
    { Family::Clap, 0 },
    { Family::Tom, 0 },
    { Family::Hat, 1 }, // closed, choked by the open hat and choking it
    { Family::Hat, 2 },
    { Family::Cymbal, 0 },
    { Family::Cymbal, 1 },
} };

// Family blocks after the default kit; `first` is the first index not used by it.
struct Block
{
    Family family;
    int first;
    // How many consecutive indices the block takes. It must stay within what the family's renderer
    // offers: kicks start at 1 and take 26, ending at index 26, the last of 27 specs.
    int count;
};

// The counts add up to 198, which with the nine default slots gives the 207 of kitSlotCount. A new
// sound in one family moves the slots of the families after it.
constexpr std::array<Block, 9> blocks = { {
    { Family::Kick, 1, 26 },
    { Family::Snare, 1, 26 },
    { Family::Clap, 1, 14 },
    { Family::Hat, 3, 26 },
    { Family::Tom, 1, 20 },
    { Family::Percussion, 0, 34 },
    { Family::Cymbal, 2, 18 },
    { Family::Effect, 0, 17 },
    { Family::TonalHit, 0, 17 },
} };

// Loudest 50 ms RMS per family, dBFS: kick and snare lead, hats and cymbals sit under
// them. The -1 dBFS peak ceiling caps whichever would go over.
double loudnessFor(Family family)
{
    switch (family)
    {
        case Family::Kick: return -7.0;
        case Family::Snare: return -8.5;
        case Family::Clap: return -11.0;
        case Family::Hat: return -18.0;
        case Family::Tom: return -11.0;
        case Family::Percussion: return -13.0;
        case Family::Cymbal: return -17.0;
        case Family::Effect: return -13.0;
        case Family::TonalHit: return -10.0;
    }
    return -12.0;
}

StereoSound renderFamily(SlotSource source)
{
    switch (source.family)
    {
        case Family::Kick: return renderKick(source.index);
        case Family::Snare: return renderSnare(source.index);
        case Family::Clap: return renderClap(source.index);
        case Family::Hat: return renderHat(source.index);
        case Family::Tom: return renderTom(source.index);
        case Family::Percussion: return renderPercussion(source.index);
        case Family::Cymbal: return renderCymbal(source.index);
        case Family::Effect: return renderEffect(source.index);
        case Family::TonalHit: return renderTonalHit(source.index);
    }
    return StereoSound(0.1);
}
} // namespace

SlotSource slotSource(int slot)
{
    if (slot >= 1 && slot <= static_cast<int>(defaultKit.size()))
        return defaultKit[static_cast<std::size_t>(slot - 1)];
    // Zero-based position past the default kit. Slot 80 gives 70; taking off 26 kicks, 26 snares
    // and 14 claps leaves 4, which falls in the hat block as index 3 + 4 = 7.
    int offset = slot - 1 - static_cast<int>(defaultKit.size());
    for (const Block& block : blocks)
    {
        if (offset >= 0 && offset < block.count)
            return { block.family, block.first + offset };
        offset -= block.count;
    }
    // Reached for slots below 1 or above 207, which therefore sound like slot 174, the first
    // effect.
    return { Family::Effect, 0 };
}

StereoSound renderSlot(int slot)
{
    const SlotSource source = slotSource(slot);
    StereoSound sound = renderFamily(source);
    // Works on the raw render in place, so it has to come after the renderer and before the
    // return.
    finishDrum(sound, loudnessFor(source.family));
    return sound;
}

std::string slotFileName(int slot)
{
    // Room for the longest int, sign included, plus the extension and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wav", slot);
    return name;
}

const char* familyName(Family family)
{
    switch (family)
    {
        case Family::Kick: return "kick";
        case Family::Snare: return "snare";
        case Family::Clap: return "clap";
        case Family::Hat: return "hat";
        case Family::Tom: return "tom";
        case Family::Percussion: return "percussion";
        case Family::Cymbal: return "cymbal";
        case Family::Effect: return "effect";
        case Family::TonalHit: return "tonal hit";
    }
    return "";
}
} // namespace kiv::factory
