// What each rendered sound is, in words a musician looks for.
#include "tools/factory/drums/KitLayout.h"

#include <array>
#include <cstddef>

namespace kiv::factory
{
namespace
{
// Position is the key: entry i names the sound renderKick(i) makes from row i of the spec table in
// Kicks.cpp, so inserting, removing or reordering a row there needs the same change here. That
// table is also called kicks, but both sit in unnamed namespaces and don't clash. Keep the stated
// size equal to the number of strings: too many won't compile, while too few leave null pointers
// that must not be turned into a std::string.
constexpr std::array<const char*, 27> kicks = {
    "Kick",           "Kick Long Boom",   "Kick Punchy",    "Kick Techno",      "Kick Hip-Hop",      "Kick Distorted",
    "Kick Acoustic",  "Kick Soft Jazz",   "Kick Sub",       "Kick Lo-Fi",       "Kick Deep",         "Kick Electro Zap",
    "Kick Overdrive", "Kick Short",       "Kick Thud",      "Kick Driven Boom", "Kick Big Acoustic", "Kick House",
    "Kick Clicky",    "Kick Dub",         "Kick Breakbeat", "Kick Tuned Up",    "Kick Layered",      "Kick Rumble",
    "Kick Felt",      "Kick High Energy", "Kick Sweep",
};
// Follows the row order in Snares.cpp: index 6, the row with the 15 ms noise attack, is "Snare
// Brush". The last entry has no "Snare" prefix, and percussion has its own "Rim Side Stick", so
// the two stay distinct.
constexpr std::array<const char*, 27> snares = {
    "Snare",         "Snare Two-Tone", "Snare Punchy",  "Snare Tight",    "Snare Fat",   "Snare Rimshot", "Snare Brush",
    "Snare Piccolo", "Snare Lo-Fi",    "Snare Electro", "Snare Big Room", "Snare Trap",  "Snare Noise",   "Snare Deep",
    "Snare Hip-Hop", "Snare Dance",    "Snare Roll",    "Snare Ringing",  "Snare Tonal", "Snare Gated",   "Snare Ghost",
    "Snare Crushed", "Snare Soft",     "Snare High",    "Snare Low",      "Snare Wide",  "Side Stick",
};
constexpr std::array<const char*, 15> claps = {
    "Clap",       "Clap Analogue", "Clap Bright", "Clap Tight",  "Clap Big Room",
    "Clap Lo-Fi", "Clap Group",    "Finger Snap", "Snap Bright", "Clap High",
    "Clap Low",   "Clap Slap",     "Clap Dry",    "Clap Wide",   "Clap Distorted",
};
// The shaker and the two basic hats lead with plain names; the variants that follow add a
// qualifier, which keeps each name unique.
constexpr std::array<const char*, 29> hats = {
    "Shaker",
    "Closed Hat",
    "Open Hat",
    "Closed Hat Tight",
    "Closed Hat Loose",
    "Pedal Hat",
    "Open Hat Short",
    "Open Hat Long",
    "Closed Hat Noise",
    "Open Hat Noise",
    "Closed Hat Lo-Fi",
    "Open Hat Lo-Fi",
    "Closed Hat Dark",
    "Open Hat Dark",
    "Closed Hat Bright",
    "Open Hat Bright",
    "Shaker Long",
    "Shaker Short",
    "Closed Hat Acoustic",
    "Open Hat Acoustic",
    "Pedal Hat Acoustic",
    "Closed Hat Ring",
    "Open Hat Ring",
    "Half-Open Hat",
    "Hat Sizzle",
    "Hat Trashy",
    "Hat Tick",
    "Cabasa Shake",
    "Open Hat Wide",
};
// Same order as the rows in Toms.cpp, so index 17, the 65 Hz acoustic row, is "Kettle Drum".
constexpr std::array<const char*, 21> toms = {
    "Tom",           "Tom Low",        "Tom Mid",           "Tom High",       "Floor Tom",      "Rack Tom Mid",
    "Rack Tom High", "Synth Tom Low",  "Synth Tom Mid",     "Synth Tom High", "Tom Long Low",   "Tom Long Mid",
    "Tom Long High", "Rack Tom Small", "Rack Tom Smallest", "Laser Tom",      "Laser Tom High", "Kettle Drum",
    "Tom Driven",    "Tom Lo-Fi",      "Roto Tom",
};
constexpr std::array<const char*, 34> percussion = {
    "Conga High",    "Conga Low",      "Conga Slap",     "Conga Muted",      "Bongo High",    "Bongo Low",
    "Timbale High",  "Timbale Low",    "Cowbell",        "Cowbell Acoustic", "Claves",        "Woodblock High",
    "Woodblock Low", "Rim Side Stick", "Tambourine Hit", "Tambourine Shake", "Triangle Open", "Triangle Muted",
    "Agogo High",    "Agogo Low",      "Guiro",          "Cabasa",           "Maracas",       "Castanets",
    "Whistle",       "Cuica High",     "Cuica Low",      "Tabla Bass",       "Tabla Treble",  "Djembe Bass",
    "Djembe Slap",   "Surdo",          "Box Drum",       "Rattle",
};
constexpr std::array<const char*, 20> cymbals = {
    "Crash",      "Ride",         "Crash Big",  "Crash Thin",  "Crash Dark",    "Splash",         "China",
    "Ride Dry",   "Ride Bell",    "Crash Ride", "Ride Sizzle", "Reverse Crash", "Splash Swell",   "Cymbal Analogue",
    "Crash Gong", "Crash Choked", "Ride Small", "Trash Stack", "Crash Noise",   "Finger Cymbals",
};
constexpr std::array<const char*, 17> effects = {
    "Laser Down", "Laser Up",   "Riser",   "Downlifter",    "Impact", "Reverse Snare",
    "Blip",       "Two Bleeps", "Crackle", "Stutter",       "Whoosh", "Metallic",
    "Sonar",      "Coin",       "Static",  "Falling Tones", "Siren",
};
// With these 17 the nine tables hold 207 names, the same number as kitSlotCount; adding a sound to
// a family changes that sum.
constexpr std::array<const char*, 17> tonalHits = {
    "Bass Boom", "Bass Boom Driven", "Bass Stab",   "Minor Stab", "Major 7th Stab", "Organ Stab",
    "Brass Hit", "Orchestra Hit",    "E-Piano Hit", "Bell",       "Pluck Chord",    "Reese Bass",
    "Sub Drop",  "Rave Stab",        "Dub Chord",   "Vocal Ah",   "Marimba",
};

// N is deduced from the table passed in, so the bounds check follows each table's own size.
template <std::size_t N>
const char* pick(const std::array<const char*, N>& names, int index)
{
    // The subscript is reached only for 0 to N - 1. With the 27 kicks, 26 gives "Kick Sweep",
    // while 27 and -1 never touch the array.
    return index >= 0 && static_cast<std::size_t>(index) < N ? names[static_cast<std::size_t>(index)] : "";
}
} // namespace

std::string soundName(SlotSource source)
{
    // There is no default case, so a compiler that checks enum switches can point out a Family
    // added without a table.
    switch (source.family)
    {
        case Family::Kick: return pick(kicks, source.index);
        case Family::Snare: return pick(snares, source.index);
        case Family::Clap: return pick(claps, source.index);
        case Family::Hat: return pick(hats, source.index);
        case Family::Tom: return pick(toms, source.index);
        case Family::Percussion: return pick(percussion, source.index);
        case Family::Cymbal: return pick(cymbals, source.index);
        case Family::Effect: return pick(effects, source.index);
        case Family::TonalHit: return pick(tonalHits, source.index);
    }
    // Reached only when family holds a value outside the enumerators; without it, control would
    // run off the end of a function that must return a string.
    return {};
}

// Slots count from 1 but table indices from 0; slotSource does that conversion, and no range check
// on slot happens here.
std::string slotName(int slot) { return soundName(slotSource(slot)); }
} // namespace kiv::factory
