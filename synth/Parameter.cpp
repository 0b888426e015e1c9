/*
 * Keeps the table of parameter ranges and applies it whenever a patch value is written. Three
 * parameters, wave, edit1 and edit2, have a second table that narrows their range by mode.
 * bounds() merges the two tables, and set() clamps through bounds() before it writes the matching
 * patch field. Since set() reads the mode from the patch itself, code that fills a whole patch
 * must store the mode before those three values.
 */
#include "synth/Parameter.h"

#include "synth/Patch.h"

#include <algorithm>
#include <cstdint>
#include <iterator>

namespace kiv::synth
{
namespace
{
using D = ParameterDisplay;

// In the order of Mode.
constexpr const char* modeNames[] = {
    "Two oscillators", "Group/sub mix",    "Chord",      "Unison",   "Ring modulation",
    "Hard sync",       "Phase modulation", "FM by sine", "Shaper",   "Three oscillators",
    "Comb resonator",  "Formant pair",     "Noise",      "PCM comb", "PCM folder",
    "Input comb",
};
// Raising modeCount without adding a name here stops the build.
static_assert(std::size(modeNames) == modeCount);
constexpr const char* filterNames[] = { "Low-pass", "High-pass", "Band-pass", "Band-pass added to the input" };
constexpr const char* modTypeNames[] = { "Saw", "Square", "Triangle", "Random sample-and-hold", "Envelope" };
constexpr const char* modDestNames[] = { "Pitch", "Level", "Pan", "Edit1", "Edit2", "Cutoff" };
} // namespace

// Rows must stay in the order of Parameter, because bounds() indexes the table by the enum's
// number. The ranges of wave and edit2 span those of all modes together: edit2 runs from -63, the
// lowest minimum, to 127, the highest maximum.
const std::array<ParameterSpec, parameterCount> parameterSpecs = { {
    { "mode", 0, 15, D::Named, modeNames },
    { "wave", 0, 76 },
    { "edit1", 0, 127 },
    { "edit2", -63, 127 },
    { "filter", 0, 3, D::Named, filterNames },
    { "cutoff", 0, 127 },
    { "egIntensity", -63, 63 },
    { "resonance", 0, 127 },
    { "drive", 0, 127 },
    { "egTime", 0, 127 },
    { "ampEgDecay", 0, 1, D::OnOff },
    { "glide", 0, 127 },
    { "pan", -63, 63, D::Pan },
    { "level", 0, 127 },
    { "tuneCents", -50, 50 },
    { "masterTuneCents", -50, 50 },
    { "modType", 0, 4, D::Named, modTypeNames },
    { "modDest", 0, 5, D::Named, modDestNames },
    { "modSpeed", 0, 127 },
    { "modDepth", -63, 63 },
    { "modBpmSync", 0, 1, D::OnOff },
} };

namespace
{
// The limits that depend on the mode. edit1 starts at 0 in every mode, so only its maximum is
// kept.
struct ModeRanges
{
    int waveMin, waveMax;
    int edit1Max;
    int edit2Min, edit2Max;
};

// One row per mode, indexed by the mode number. The third row, for chords, stops edit1 at 15
// because it selects one of the 16 rows of chordIntervals. The two PCM modes start wave at 1, as
// the bank has no wave 0.
constexpr std::array<ModeRanges, 16> modeRanges = { {
    { 0, 3, 127, -63, 63 },
    { 0, 19, 127, -63, 63 },
    { 0, 3, 15, -3, 3 },
    { 0, 15, 127, -63, 63 },
    { 0, 19, 127, -63, 63 },
    { 0, 3, 127, 0, 127 },
    { 0, 19, 127, -63, 63 },
    { 0, 3, 127, 0, 127 },
    { 0, 1, 127, -63, 63 },
    { 0, 3, 127, 0, 127 },
    { 0, 4, 127, 0, 127 },
    { 0, 0, 127, -63, 63 },
    { 0, 0, 127, -63, 63 },
    { 1, 76, 127, 0, 127 },
    { 1, 76, 127, 0, 127 },
    { 0, 0, 127, 0, 127 },
} };

int clampInto(int value, const ParameterSpec& spec) { return std::clamp(value, spec.min, spec.max); }
} // namespace

ParameterSpec bounds(Parameter parameter, int mode)
{
    if (! isValid(parameter))
        return { "", 0, 0 };

    // A copy, so narrowing the range below leaves the shared table as it is.
    ParameterSpec spec = parameterSpecs[static_cast<std::size_t>(parameter)];
    const ModeRanges& ranges = modeRanges[static_cast<std::size_t>(std::clamp(mode, 0, 15))];
    switch (parameter)
    {
        case Parameter::Wave:
            spec.min = ranges.waveMin;
            spec.max = ranges.waveMax;
            break;
        case Parameter::Edit1:
            spec.min = 0;
            spec.max = ranges.edit1Max;
            break;
        case Parameter::Edit2:
            spec.min = ranges.edit2Min;
            spec.max = ranges.edit2Max;
            break;
        default: break;
    }
    return spec;
}

void set(Patch& patch, Parameter parameter, int value)
{
    if (! isValid(parameter))
        return;

    // This is the mode before the change. That is harmless when the mode itself is being set,
    // since its range is 0..15 in every mode.
    const int mode = patch.mode;
    const int clamped = clampInto(value, bounds(parameter, mode));
    switch (parameter)
    {
        case Parameter::Mode:
            patch.mode = static_cast<std::uint8_t>(clamped);
            // These three are clamped against the new mode, not the old one. Going from mode 0 to
            // mode 13 with wave 0 and edit2 -20 gives wave 1 and edit2 0. The old values are lost
            // here, so switching back does not restore them.
            patch.wave = clampInto(patch.wave, bounds(Parameter::Wave, clamped));
            patch.edit1 = clampInto(patch.edit1, bounds(Parameter::Edit1, clamped));
            patch.edit2 = clampInto(patch.edit2, bounds(Parameter::Edit2, clamped));
            break;
        case Parameter::Wave: patch.wave = clamped; break;
        case Parameter::Edit1: patch.edit1 = clamped; break;
        case Parameter::Edit2: patch.edit2 = clamped; break;
        case Parameter::Filter: patch.filter = static_cast<std::uint8_t>(clamped); break;
        case Parameter::Cutoff: patch.cutoff = clamped; break;
        case Parameter::EgIntensity: patch.egIntensity = clamped; break;
        case Parameter::Resonance: patch.resonance = clamped; break;
        case Parameter::Drive: patch.drive = clamped; break;
        case Parameter::EgTime: patch.egTime = clamped; break;
        // The range 0..1 has already been applied, so 5 becomes 1 and reads as on, while -3
        // becomes 0 and reads as off.
        case Parameter::AmpEgDecay: patch.ampEgDecay = clamped != 0; break;
        case Parameter::Glide: patch.glide = clamped; break;
        case Parameter::Pan: patch.pan = clamped; break;
        case Parameter::Level: patch.level = clamped; break;
        case Parameter::TuneCents: patch.tuneCents = clamped; break;
        case Parameter::MasterTuneCents: patch.masterTuneCents = clamped; break;
        case Parameter::ModType: patch.modType = static_cast<std::uint8_t>(clamped); break;
        case Parameter::ModDest: patch.modDest = static_cast<std::uint8_t>(clamped); break;
        case Parameter::ModSpeed: patch.modSpeed = clamped; break;
        case Parameter::ModDepth: patch.modDepth = clamped; break;
        case Parameter::ModBpmSync: patch.modBpmSync = clamped != 0; break;
        case Parameter::None: break;
    }
}
} // namespace kiv::synth
