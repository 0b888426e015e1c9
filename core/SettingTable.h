#pragma once

#include "core/Settings.h"

#include <atomic>
#include <cstddef>
#include <span>

namespace kiv::core
{
// Every setting is declared once, here: where it lives, its type, default and
// range, its key in the saved state and, where it has one, its host
// parameter. The defaults, the clamping of panel, MIDI and motion edits, the
// host parameter list and the state document are all derived from this table,
// so a new setting is added in one place and the tables cannot drift apart.

enum class SettingType
{
    Float,
    Int,
    Bool
};

// Which tree of the state document holds the setting, and how many copies exist.
enum class SettingGroup
{
    Root, // the document's root; `count` copies keyed "<key>1".."<key>N" when above 1
    Part, // one per part 0..13, in each "Part" tree
    DrumPart, // one per drum part 0..8, in each drum part's "Part" tree
    Effect, // one per effect slot 0..2, in each "Effect" tree
    Route, // one per part 0..13, in each "Route" tree
    EffectState, // the "EffectState" tree's own properties
    Working // working state, not saved
};

// How a stored value is brought back into range when it is read.
enum class ReadRule
{
    Clamp, // clamped to min..max
    Flag, // 1 when above 0, else 0
    ExportTail // 0 stays 0; 1..2 become 2; 3..4 become 4; anything else 8
};

// How a host shows the value to a musician. A bool setting always shows as OnOff.
enum class Display
{
    Integer, // the integer the instrument holds
    Bpm, // the integer with the unit "bpm"
    Pan, // "L63" .. "C" .. "R63"
    OnOff, // "On" / "Off"
    Named, // one name per integer value, from min up
    Decibels, // the gain in dB, "-inf dB" at 0
    EffectEdit1 // the integer; for a tempo-synced delay with its note value
};

struct SettingDeclaration
{
    const char* key = ""; // the member's name and its state-document key
    SettingGroup group = SettingGroup::Working;
    SettingType type = SettingType::Int;
    double defaultValue = 0.0;
    double defaultPerIndex = 0.0; // copy i defaults to defaultValue + i × defaultPerIndex
    double min = 0.0;
    double max = 0.0;
    ReadRule rule = ReadRule::Clamp;

    // Host parameter: a whole ID for root settings, an ID suffix for per-part
    // and per-slot ones; null when the setting is not a host parameter.
    const char* hostId = nullptr;
    const char* hostName = nullptr;
    int hostOrder = -1; // place among its group's host parameters
    bool hostDrumOnly = false;

    // What the value shows as, from the same range. A float setting shown as
    // integers gives the integers its min and max show as (the steps the
    // instrument rounds it to); a Named setting gives max - min + 1 names.
    Display display = Display::Integer;
    int displayMin = 0;
    int displayMax = 0;
    std::span<const char* const> valueNames {};

    int count = 1; // copies of a root setting

    // The setting's atomic for copy `index` (exactly one is set, by type).
    std::atomic<float>& (*floatAt)(Settings&, int) = nullptr;
    std::atomic<int>& (*intAt)(Settings&, int) = nullptr;
    std::atomic<bool>& (*boolAt)(Settings&, int) = nullptr;

    int copies() const;
    double defaultFor(int index) const { return defaultValue + index * defaultPerIndex; }

    // Reading and writing any setting as a double, applying the read rule.
    double get(const Settings& s, int index) const;
    void set(Settings& s, int index, double value) const; // value already in range
    double inRange(double value, int index) const;
};

// Every declaration, in the order of the state document (root, part, drum
// part, effect, route, effect state), then the working settings.
std::span<const SettingDeclaration* const> settingTable();

// Each setting by its member's name.
namespace declared
{
extern const SettingDeclaration bpm, tube, master, audioInputLevel, audioInThru, globalMasterTune, globalProtect,
    globalArpReverse, page, patternLength, songMode, midiClockMode, midiDrumChannel, midiBendRange, midiNoteEnabled,
    midiProgramEnabled, midiControlEnabled, midiExclusiveEnabled, midiSynthChannel, exportTailSeconds, drumAccentLevel,
    synthAccentLevel, drumAccentMotion, synthAccentMotion, arpRibbonPosition, arpSliderPosition;
extern const SettingDeclaration level, pitch, sample, pan, mute, solo;
extern const SettingDeclaration drumEgTime, drumAmpEg, drumAccentEnabled, drumModType, drumModDest, drumModSpeed,
    drumModDepth, drumModBpmSync;
extern const SettingDeclaration fxType, fxEdit1, fxEdit2;
extern const SettingDeclaration bus, send, select, ownBus;
extern const SettingDeclaration selectedEffect, chain12, chain23;
extern const SettingDeclaration arpRibbonTouched, arpReverse, masterTune, protect, selectedPart, currentPattern,
    transpose, metronomeMode, motionRecordPart;
} // namespace declared

// The declaration with this key, or null.
const SettingDeclaration* findSetting(const char* key);

// Stores a value into a setting after bringing it into the declared range.
void storeClamped(Settings& s, const SettingDeclaration& d, int index, double value);

// Clamps to a setting's declared range; the audio thread's MIDI and motion
// edits use these, so they neither allocate nor look anything up.
template <typename T>
T clampTo(const SettingDeclaration& d, T value)
{
    const T lo = static_cast<T>(d.min);
    const T hi = static_cast<T>(d.max);
    return value < lo ? lo : (value > hi ? hi : value);
}
} // namespace kiv::core
