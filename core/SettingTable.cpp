/*
 * Describes the program's settings as constant records: a key, a type, a default, a range,
 * optional host and display data, and an accessor that reaches the live value inside a Settings
 * object. The records are gathered into one ordered table, which callers walk through settingTable
 * or search by key through findSetting. An incoming number takes the path storeClamped, then
 * copies for the index check, then inRange for the value, then set for the store; get is the way
 * back out. Values cross this interface as double, whatever type they are stored as. The records
 * hold no state of their own, so set must be given an index and a value that have already been
 * checked.
 */
#include "core/SettingTable.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace kiv::core
{
namespace
{
// Turns a pointer to a Settings member into a plain function, so a record can hold its address.
// The unnamed int is ignored; it is there so that single values and arrays are reached through the
// same function signature, and get and set need not know which kind they have.
template <auto Member>
auto& scalar(Settings& s, int)
{
    return s.*Member;
}

// The array counterpart of scalar: the index picks the copy, for example the part or the effect
// slot. It makes no bounds check, so the caller must keep the index within 0 and copies() - 1, as
// storeClamped does.
template <auto Member>
auto& element(Settings& s, int i)
{
    // The cast gives the subscript its unsigned type. A negative index would turn into a huge one
    // here, so it has to be refused before this point.
    return (s.*Member)[static_cast<std::size_t>(i)];
}

using G = SettingGroup;
using T = SettingType;
using R = ReadRule;
using D = Display;

// The names a musician reads for each value of the named settings.
constexpr const char* clockModeNames[] = { "INTERNAL", "EXTERNAL", "AUTO" };
// The position in the array is the stored value, so 0 reads "Saw" and 4 reads "Envelope". The five
// names match the 0 to 4 range of drumModType; a new name needs a higher max there, and reordering
// would change what saved values mean.
constexpr const char* drumModTypeNames[] = { "Saw", "Square", "Triangle", "Sample-and-hold", "Envelope" };
// Three names for the 0 to 2 range of drumModDest, looked up by stored value.
constexpr const char* drumModDestNames[] = { "Pitch", "Level", "Pan" };
// Sixteen names for the 0 to 15 range of fxType, in the order of the stored numbers: 0 is the
// two-tap room and 15 the resonant high-pass filter. Add new names at the end and raise max with
// them, or existing songs would show another effect's name.
constexpr const char* effectTypeNames[] = {
    "Two-tap feedback room",
    "Tempo-synced cross-feedback delay",
    "Free cross-feedback delay",
    "Tempo-synced delay with slow modulation",
    "Beat slice repeat",
    "Chorus / flanger",
    "Phaser",
    "Ring modulator",
    "Vowel filter",
    "Pitch shifter",
    "Compressor",
    "Distortion",
    "Decimator",
    "Three-band equaliser",
    "Resonant low-pass filter",
    "Resonant high-pass filter",
};
} // namespace

namespace declared
{
// Root of the state document, in its order. Host orders give the place among
// the seven global host parameters.
const SettingDeclaration bpm { .key = "bpm",
                               .group = G::Root,
                               .type = T::Int,
                               .defaultValue = 128,
                               .min = 20,
                               .max = 300,
                               .hostId = "tempo",
                               .hostName = "Tempo",
                               .hostOrder = 4,
                               .display = D::Bpm,
                               .intAt = &scalar<&Settings::bpm> };
// Stored as 0 to 1, with a separate 0 to 127 range for display. Clamping uses min and max, not the
// display pair, so a caller must pass 0.5 and not 64; 64 would be pinned to 1.
const SettingDeclaration tube { .key = "tube",
                                .group = G::Root,
                                .type = T::Float,
                                .defaultValue = 0,
                                .min = 0,
                                .max = 1,
                                .hostId = "tubeGain",
                                .hostName = "Tube Gain",
                                .hostOrder = 1,
                                .displayMin = 0,
                                .displayMax = 127,
                                .floatAt = &scalar<&Settings::tube> };
// Third in the document but first for the host: hostOrder is independent of the place in the
// table. The global host order runs master 0, tube 1, audioInputLevel 2, audioInThru 3, bpm 4,
// drumAccentLevel 5, synthAccentLevel 6, and a new entry must not reuse one of these numbers.
const SettingDeclaration master { .key = "master",
                                  .group = G::Root,
                                  .type = T::Float,
                                  .defaultValue = 0.8,
                                  .min = 0,
                                  .max = 1,
                                  .hostId = "master",
                                  .hostName = "Master Volume",
                                  .hostOrder = 0,
                                  .display = D::Decibels,
                                  .floatAt = &scalar<&Settings::master> };
// The default of 1 is the middle of the range and not its top, so this level can be raised to
// twice its default, unlike master, which stops at 1.
const SettingDeclaration audioInputLevel { .key = "audioInputLevel",
                                           .group = G::Root,
                                           .type = T::Float,
                                           .defaultValue = 1,
                                           .min = 0,
                                           .max = 2,
                                           .hostId = "audioInputLevel",
                                           .hostName = "Audio Input Level",
                                           .hostOrder = 2,
                                           .display = D::Decibels,
                                           .floatAt = &scalar<&Settings::audioInputLevel> };
// For a Bool the min and max only state the range. Under plain clamping inRange turns a nonzero
// number into 1 before it would reach them, so a host value of 0.3 switches this on.
const SettingDeclaration audioInThru { .key = "audioInThru",
                                       .group = G::Root,
                                       .type = T::Bool,
                                       .defaultValue = 0,
                                       .min = 0,
                                       .max = 1,
                                       .hostId = "audioInThru",
                                       .hostName = "Audio Input Thru",
                                       .hostOrder = 3,
                                       .boolAt = &scalar<&Settings::audioInThru> };
// The committed value; masterTune in the working group is its working copy. The two share the
// range -50 to 50 and the default 0, so a value can pass between them without being clipped.
// Change both together.
const SettingDeclaration globalMasterTune { .key = "globalMasterTune",
                                            .group = G::Root,
                                            .type = T::Int,
                                            .defaultValue = 0,
                                            .min = -50,
                                            .max = 50,
                                            .intAt = &scalar<&Settings::globalMasterTune> };
// Committed counterpart of protect in the working group, with the same default of off.
const SettingDeclaration globalProtect { .key = "globalProtect",
                                         .group = G::Root,
                                         .type = T::Bool,
                                         .defaultValue = 0,
                                         .min = 0,
                                         .max = 1,
                                         .boolAt = &scalar<&Settings::globalProtect> };
// Committed counterpart of arpReverse in the working group. The differing keys matter, because
// findSetting looks through the groups together and returns the first match.
const SettingDeclaration globalArpReverse { .key = "globalArpReverse",
                                            .group = G::Root,
                                            .type = T::Bool,
                                            .defaultValue = 0,
                                            .min = 0,
                                            .max = 1,
                                            .boolAt = &scalar<&Settings::globalArpReverse> };
// Counted from zero, so the range 0 to 7 covers eight pages.
const SettingDeclaration page { .key = "page",
                                .group = G::Root,
                                .type = T::Int,
                                .defaultValue = 0,
                                .min = 0,
                                .max = 7,
                                .intAt = &scalar<&Settings::page> };
// Clamping only enforces the ends: 8 becomes 16 and 200 becomes 128, while a length between them,
// such as 40, is kept and not rounded to a multiple of 16.
const SettingDeclaration patternLength { .key = "patternLength",
                                         .group = G::Root,
                                         .type = T::Int,
                                         .defaultValue = 16,
                                         .min = 16,
                                         .max = 128,
                                         .intAt = &scalar<&Settings::patternLength> };
const SettingDeclaration songMode { .key = "songMode",
                                    .group = G::Root,
                                    .type = T::Bool,
                                    .defaultValue = 0,
                                    .min = 0,
                                    .max = 1,
                                    .boolAt = &scalar<&Settings::songMode> };
// The value is an index into clockModeNames: 0 INTERNAL, 1 EXTERNAL, 2 AUTO. Keep max equal to the
// number of names minus one, or a legal value would have no name.
const SettingDeclaration midiClockMode { .key = "midiClockMode",
                                         .group = G::Root,
                                         .type = T::Int,
                                         .defaultValue = 0,
                                         .min = 0,
                                         .max = 2,
                                         .display = D::Named,
                                         .valueNames = clockModeNames,
                                         .intAt = &scalar<&Settings::midiClockMode> };
// Counted from 1 to 16 as musicians do, whereas MIDI status bytes carry channels as 0 to 15. Code
// that compares this with a raw status byte has to allow for the difference of one. The default 10
// lies clear of the synth channels' defaults, 1 to 5.
const SettingDeclaration midiDrumChannel { .key = "midiDrumChannel",
                                           .group = G::Root,
                                           .type = T::Int,
                                           .defaultValue = 10,
                                           .min = 1,
                                           .max = 16,
                                           .intAt = &scalar<&Settings::midiDrumChannel> };
// Signed, so a range of -12 is legal and distinct from 12. Code that uses it must cope with
// negative values and with the default of 0.
const SettingDeclaration midiBendRange { .key = "midiBendRange",
                                         .group = G::Root,
                                         .type = T::Int,
                                         .defaultValue = 0,
                                         .min = -12,
                                         .max = 12,
                                         .intAt = &scalar<&Settings::midiBendRange> };
// The note, program and control switches start on, so a document without these keys can take the
// default and still have them enabled.
const SettingDeclaration midiNoteEnabled { .key = "midiNoteEnabled",
                                           .group = G::Root,
                                           .type = T::Bool,
                                           .defaultValue = 1,
                                           .min = 0,
                                           .max = 1,
                                           .boolAt = &scalar<&Settings::midiNoteEnabled> };
const SettingDeclaration midiProgramEnabled { .key = "midiProgramEnabled",
                                              .group = G::Root,
                                              .type = T::Bool,
                                              .defaultValue = 1,
                                              .min = 0,
                                              .max = 1,
                                              .boolAt = &scalar<&Settings::midiProgramEnabled> };
const SettingDeclaration midiControlEnabled { .key = "midiControlEnabled",
                                              .group = G::Root,
                                              .type = T::Bool,
                                              .defaultValue = 1,
                                              .min = 0,
                                              .max = 1,
                                              .boolAt = &scalar<&Settings::midiControlEnabled> };
// The exception among the four MIDI switches: this one starts off and has to be turned on
// explicitly.
const SettingDeclaration midiExclusiveEnabled { .key = "midiExclusiveEnabled",
                                                .group = G::Root,
                                                .type = T::Bool,
                                                .defaultValue = 0,
                                                .min = 0,
                                                .max = 1,
                                                .boolAt = &scalar<&Settings::midiExclusiveEnabled> };
// Saved as "midiSynthChannel1" .. "midiSynthChannel5", defaults 1 .. 5.
const SettingDeclaration midiSynthChannel { .key = "midiSynthChannel",
                                            .group = G::Root,
                                            .type = T::Int,
                                            .defaultValue = 1,
                                            .defaultPerIndex = 1,
                                            .min = 1,
                                            .max = 16,
                                            .count = kSynthParts,
                                            .intAt = &element<&Settings::midiSynthChannel> };
// The ExportTail rule admits only 0, 2, 4 and 8, so inRange snaps to one of these and does not
// consult min and max here. A stored 3 is read as 4, and 5 as 8. The default has to be one of the
// four steps, because it is returned without being snapped.
const SettingDeclaration exportTailSeconds { .key = "exportTailSeconds",
                                             .group = G::Root,
                                             .type = T::Int,
                                             .defaultValue = 2,
                                             .min = 0,
                                             .max = 8,
                                             .rule = R::ExportTail,
                                             .intAt = &scalar<&Settings::exportTailSeconds> };
// Sixth of the global host parameters (orders count from 0). Stored in the same 0 to 127 steps it
// is shown in, so unlike tube it needs no separate display range.
const SettingDeclaration drumAccentLevel { .key = "drumAccentLevel",
                                           .group = G::Root,
                                           .type = T::Int,
                                           .defaultValue = 64,
                                           .min = 0,
                                           .max = 127,
                                           .hostId = "drumAccentLevel",
                                           .hostName = "Drum Accent Level",
                                           .hostOrder = 5,
                                           .intAt = &scalar<&Settings::drumAccentLevel> };
// The same range and default as drumAccentLevel, and the last of the seven global host orders. A
// further global host parameter would take order 7.
const SettingDeclaration synthAccentLevel { .key = "synthAccentLevel",
                                            .group = G::Root,
                                            .type = T::Int,
                                            .defaultValue = 64,
                                            .min = 0,
                                            .max = 127,
                                            .hostId = "synthAccentLevel",
                                            .hostName = "Synth Accent Level",
                                            .hostOrder = 6,
                                            .intAt = &scalar<&Settings::synthAccentLevel> };
// Has no host identity, in contrast to the accent levels above: it is saved with the document but
// is not among the seven global host parameters.
const SettingDeclaration drumAccentMotion { .key = "drumAccentMotion",
                                            .group = G::Root,
                                            .type = T::Bool,
                                            .defaultValue = 0,
                                            .min = 0,
                                            .max = 1,
                                            .boolAt = &scalar<&Settings::drumAccentMotion> };
const SettingDeclaration synthAccentMotion { .key = "synthAccentMotion",
                                             .group = G::Root,
                                             .type = T::Bool,
                                             .defaultValue = 0,
                                             .min = 0,
                                             .max = 1,
                                             .boolAt = &scalar<&Settings::synthAccentMotion> };
// The default 0.5 is the centre of the 0 to 1 travel. Whether the ribbon is being touched is kept
// apart from this, in arpRibbonTouched in the working group, so a position alone does not tell
// that a finger is down.
const SettingDeclaration arpRibbonPosition { .key = "arpRibbonPosition",
                                             .group = G::Root,
                                             .type = T::Float,
                                             .defaultValue = 0.5,
                                             .min = 0,
                                             .max = 1,
                                             .floatAt = &scalar<&Settings::arpRibbonPosition> };
// Rests at its centre, as the ribbon does, but has no matching touched flag in the table.
const SettingDeclaration arpSliderPosition { .key = "arpSliderPosition",
                                             .group = G::Root,
                                             .type = T::Float,
                                             .defaultValue = 0.5,
                                             .min = 0,
                                             .max = 1,
                                             .floatAt = &scalar<&Settings::arpSliderPosition> };

// Each "Part" tree. Host orders give the place among a part's host
// parameters: the mixer first, then a drum part's sound.
const SettingDeclaration level { .key = "level",
                                 .group = G::Part,
                                 .type = T::Float,
                                 .defaultValue = 0.72,
                                 .min = 0,
                                 .max = 1,
                                 .hostId = "Level",
                                 .hostName = "Level",
                                 .hostOrder = 0,
                                 .hostDrumOnly = true,
                                 .displayMin = 0,
                                 .displayMax = 127,
                                 .floatAt = &element<&Settings::level> };
// Stored as 0 to 1 and shown as -63 to 63. The default is the middle of both: 0.5 * 126 - 63 = 0,
// so an untouched part shows no shift. There is a copy for each of the kParts parts, while
// hostDrumOnly limits the host parameter to drum parts.
const SettingDeclaration pitch { .key = "pitch",
                                 .group = G::Part,
                                 .type = T::Float,
                                 .defaultValue = 0.5,
                                 .min = 0,
                                 .max = 1,
                                 .hostId = "Pitch",
                                 .hostName = "Pitch",
                                 .hostOrder = 7,
                                 .hostDrumOnly = true,
                                 .displayMin = -63,
                                 .displayMax = 63,
                                 .floatAt = &element<&Settings::pitch> };
// Samples are numbered from 1, so code that indexes an array with this must subtract one.
// defaultPerIndex adds the copy's index to the default, giving part 0 sample 1 and part 3 sample
// 4, so that new parts start out on different samples.
const SettingDeclaration sample { .key = "sample",
                                  .group = G::Part,
                                  .type = T::Int,
                                  .defaultValue = 1,
                                  .defaultPerIndex = 1,
                                  .min = 1,
                                  .max = kSamples,
                                  .hostId = "Wave",
                                  .hostName = "Wave",
                                  .hostOrder = 6,
                                  .hostDrumOnly = true,
                                  .intAt = &element<&Settings::sample> };
// Runs from -1 to 1 with the centre at 0, and the display range -63 to 63 keeps that centre. A
// caller with a 0 to 1 position has to convert it first: 0.5 passed unchanged is a legal value
// halfway to one side.
const SettingDeclaration pan { .key = "pan",
                               .group = G::Part,
                               .type = T::Float,
                               .defaultValue = 0,
                               .min = -1,
                               .max = 1,
                               .hostId = "Pan",
                               .hostName = "Pan",
                               .hostOrder = 1,
                               .hostDrumOnly = true,
                               .display = D::Pan,
                               .displayMin = -63,
                               .displayMax = 63,
                               .floatAt = &element<&Settings::pan> };
// Unlike level, pan, pitch and sample, this record does not set hostDrumOnly, and neither does
// solo. Its host identity is therefore not restricted to drum parts.
const SettingDeclaration mute { .key = "mute",
                                .group = G::Part,
                                .type = T::Bool,
                                .defaultValue = 0,
                                .min = 0,
                                .max = 1,
                                .hostId = "Mute",
                                .hostName = "Mute",
                                .hostOrder = 2,
                                .boolAt = &element<&Settings::mute> };
// Holds only this part's own switch. A store here leaves the mute values and the other parts' solo
// values as they are, so the mixing code has to combine them.
const SettingDeclaration solo { .key = "solo",
                                .group = G::Part,
                                .type = T::Bool,
                                .defaultValue = 0,
                                .min = 0,
                                .max = 1,
                                .hostId = "Solo",
                                .hostName = "Solo",
                                .hostOrder = 3,
                                .boolAt = &element<&Settings::solo> };

// The first setting that exists for drum parts only. Its group makes copies() return kDrumParts
// and not kParts, so storeClamped ignores an index that is valid for level but belongs to a part
// after the drums.
const SettingDeclaration drumEgTime { .key = "drumEgTime",
                                      .group = G::DrumPart,
                                      .type = T::Int,
                                      .defaultValue = 127,
                                      .min = 0,
                                      .max = 127,
                                      .hostId = "EgTime",
                                      .hostName = "EG Time",
                                      .hostOrder = 8,
                                      .intAt = &element<&Settings::drumEgTime> };
// An on/off value held as an Int, which is why it needs the Flag rule and the OnOff display. Flag
// turns 0.4 into 1; a plain clamp would leave 0.4, which set would then cut down to 0.
const SettingDeclaration drumAmpEg { .key = "drumAmpEg",
                                     .group = G::DrumPart,
                                     .type = T::Int,
                                     .defaultValue = 1,
                                     .min = 0,
                                     .max = 1,
                                     .rule = R::Flag,
                                     .hostId = "AmpEg",
                                     .hostName = "Amp EG",
                                     .hostOrder = 9,
                                     .display = D::OnOff,
                                     .intAt = &element<&Settings::drumAmpEg> };
// Accent starts on for each drum part, unlike the modulation settings that follow, which start at
// zero or off. Being a Bool, it needs no Flag rule.
const SettingDeclaration drumAccentEnabled { .key = "drumAccentEnabled",
                                             .group = G::DrumPart,
                                             .type = T::Bool,
                                             .defaultValue = 1,
                                             .min = 0,
                                             .max = 1,
                                             .hostId = "Accent",
                                             .hostName = "Accent",
                                             .hostOrder = 10,
                                             .boolAt = &element<&Settings::drumAccentEnabled> };
// An index into drumModTypeNames. The choice is made after clamping and truncation, so 9 ends as
// 4, "Envelope", and 2.8 ends as 2, "Triangle".
const SettingDeclaration drumModType { .key = "drumModType",
                                       .group = G::DrumPart,
                                       .type = T::Int,
                                       .defaultValue = 0,
                                       .min = 0,
                                       .max = 4,
                                       .hostId = "ModType",
                                       .hostName = "Mod Type",
                                       .hostOrder = 11,
                                       .display = D::Named,
                                       .valueNames = drumModTypeNames,
                                       .intAt = &element<&Settings::drumModType> };
// An index into drumModDestNames: 0 is pitch, 1 level and 2 pan. Keep max in step with that array.
const SettingDeclaration drumModDest { .key = "drumModDest",
                                       .group = G::DrumPart,
                                       .type = T::Int,
                                       .defaultValue = 0,
                                       .min = 0,
                                       .max = 2,
                                       .hostId = "ModDest",
                                       .hostName = "Mod Dest",
                                       .hostOrder = 12,
                                       .display = D::Named,
                                       .valueNames = drumModDestNames,
                                       .intAt = &element<&Settings::drumModDest> };
// Unsigned 0 to 127, whereas drumModDepth beside it is signed. The two cannot share one conversion
// from a controller value.
const SettingDeclaration drumModSpeed { .key = "drumModSpeed",
                                        .group = G::DrumPart,
                                        .type = T::Int,
                                        .defaultValue = 0,
                                        .min = 0,
                                        .max = 127,
                                        .hostId = "ModSpeed",
                                        .hostName = "Mod Speed",
                                        .hostOrder = 13,
                                        .intAt = &element<&Settings::drumModSpeed> };
// Signed, with zero as the neutral middle and default: -20 and 20 are equal depths in opposite
// directions. A raw 0 to 127 controller value would be pinned at 63 for its upper half, so it must
// be shifted before it is stored.
const SettingDeclaration drumModDepth { .key = "drumModDepth",
                                        .group = G::DrumPart,
                                        .type = T::Int,
                                        .defaultValue = 0,
                                        .min = -63,
                                        .max = 63,
                                        .hostId = "ModDepth",
                                        .hostName = "Mod Depth",
                                        .hostOrder = 14,
                                        .intAt = &element<&Settings::drumModDepth> };
// Order 15 closes a part's host list. That list spans three groups: level, pan, mute and solo take
// 0 to 3, the route's select and send take 4 and 5, sample and pitch 6 and 7, and the drum
// settings 8 to 15. Check all three groups before giving out a new number.
const SettingDeclaration drumModBpmSync { .key = "drumModBpmSync",
                                          .group = G::DrumPart,
                                          .type = T::Bool,
                                          .defaultValue = 0,
                                          .min = 0,
                                          .max = 1,
                                          .hostId = "ModSync",
                                          .hostName = "Mod Sync",
                                          .hostOrder = 15,
                                          .boolAt = &element<&Settings::drumModBpmSync> };

// Each "Effect" tree; host IDs are "fx" + slot number + suffix.
const SettingDeclaration fxType { .key = "type",
                                  .group = G::Effect,
                                  .type = T::Int,
                                  .defaultValue = 0,
                                  .min = 0,
                                  .max = 15,
                                  .hostId = "Type",
                                  .hostName = "Type",
                                  .hostOrder = 0,
                                  .display = D::Named,
                                  .valueNames = effectTypeNames,
                                  .intAt = &element<&Settings::fxType> };
// Shown through a display kind of its own, EffectEdit1, which edit2 does not use. The stored range
// stays 0 to 127 whichever effect type is selected.
const SettingDeclaration fxEdit1 { .key = "edit1",
                                   .group = G::Effect,
                                   .type = T::Int,
                                   .defaultValue = 0,
                                   .min = 0,
                                   .max = 127,
                                   .hostId = "Edit1",
                                   .hostName = "Edit 1",
                                   .hostOrder = 1,
                                   .display = D::EffectEdit1,
                                   .intAt = &element<&Settings::fxEdit1> };
// Has the same stored range as edit1 but sets no special display, so the two controls should not
// be assumed to read alike on screen.
const SettingDeclaration fxEdit2 { .key = "edit2",
                                   .group = G::Effect,
                                   .type = T::Int,
                                   .defaultValue = 0,
                                   .min = 0,
                                   .max = 127,
                                   .hostId = "Edit2",
                                   .hostName = "Edit 2",
                                   .hostOrder = 2,
                                   .intAt = &element<&Settings::fxEdit2> };

// Each "Route" tree.
const SettingDeclaration bus { .key = "bus",
                               .group = G::Route,
                               .type = T::Int,
                               .defaultValue = 0,
                               .min = 0,
                               .max = 1,
                               .rule = R::Flag,
                               .intAt = &element<&Settings::bus> };
// Its hostOrder of 5 continues the numbering of the Part group, because the host sees a part's
// route and mixer as one list, even though the document keeps them in separate trees.
const SettingDeclaration send { .key = "send",
                                .group = G::Route,
                                .type = T::Bool,
                                .defaultValue = 0,
                                .min = 0,
                                .max = 1,
                                .hostId = "FxSend",
                                .hostName = "FX Send",
                                .hostOrder = 5,
                                .boolAt = &element<&Settings::send> };
// Counted from zero, so 0 to 2 names three choices. The host lists it as order 4, just before
// send, while the document stores it after send.
const SettingDeclaration select { .key = "select",
                                  .group = G::Route,
                                  .type = T::Int,
                                  .defaultValue = 0,
                                  .min = 0,
                                  .max = 2,
                                  .hostId = "FxSelect",
                                  .hostName = "FX Select",
                                  .hostOrder = 4,
                                  .intAt = &element<&Settings::select> };
// Newer than the rest of the route: a reader that does not know it keeps the
// part in the main mix, where a part whose own output is off plays anyway.
const SettingDeclaration ownBus { .key = "ownBus",
                                  .group = G::Route,
                                  .type = T::Bool,
                                  .defaultValue = 0,
                                  .min = 0,
                                  .max = 1,
                                  .boolAt = &element<&Settings::ownBus> };

// The "EffectState" tree's own properties.
const SettingDeclaration selectedEffect { .key = "selected",
                                          .group = G::EffectState,
                                          .type = T::Int,
                                          .defaultValue = 0,
                                          .min = 0,
                                          .max = 2,
                                          .intAt = &scalar<&Settings::selectedEffect> };
// The host ID is complete here, unlike the suffixes used by the Effect group, because there is one
// copy and no slot number to insert. Host orders start again at 0 for this pair, so they are
// places within the group and not global ones.
const SettingDeclaration chain12 { .key = "chain12",
                                   .group = G::EffectState,
                                   .type = T::Bool,
                                   .defaultValue = 0,
                                   .min = 0,
                                   .max = 1,
                                   .hostId = "fxChain12",
                                   .hostName = "FX Chain 1-2",
                                   .hostOrder = 0,
                                   .boolAt = &scalar<&Settings::chain12> };
// Second of the chain pair and independent of chain12: storing one does not change the other, so
// both, either or neither may be on.
const SettingDeclaration chain23 { .key = "chain23",
                                   .group = G::EffectState,
                                   .type = T::Bool,
                                   .defaultValue = 0,
                                   .min = 0,
                                   .max = 1,
                                   .hostId = "fxChain23",
                                   .hostName = "FX Chain 2-3",
                                   .hostOrder = 1,
                                   .boolAt = &scalar<&Settings::chain23> };

// Working state: the panel's current selections and the working copies of
// the committed global settings.
const SettingDeclaration arpRibbonTouched { .key = "arpRibbonTouched",
                                            .group = G::Working,
                                            .type = T::Bool,
                                            .defaultValue = 0,
                                            .min = 0,
                                            .max = 1,
                                            .boolAt = &scalar<&Settings::arpRibbonTouched> };
// Working copy of globalArpReverse. Storing here leaves the committed value alone; copying between
// the two is the caller's job.
const SettingDeclaration arpReverse { .key = "arpReverse",
                                      .group = G::Working,
                                      .type = T::Bool,
                                      .defaultValue = 0,
                                      .min = 0,
                                      .max = 1,
                                      .boolAt = &scalar<&Settings::arpReverse> };
// Working copy of globalMasterTune. The limits must stay the same as there, since a wider range
// here would allow a tuning that is clipped when it is committed.
const SettingDeclaration masterTune { .key = "masterTune",
                                      .group = G::Working,
                                      .type = T::Int,
                                      .defaultValue = 0,
                                      .min = -50,
                                      .max = 50,
                                      .intAt = &scalar<&Settings::masterTune> };
// Working copy of globalProtect. It is a value like the others here: storeClamped does not look at
// it before storing a setting.
const SettingDeclaration protect { .key = "protect",
                                   .group = G::Working,
                                   .type = T::Bool,
                                   .defaultValue = 0,
                                   .min = 0,
                                   .max = 1,
                                   .boolAt = &scalar<&Settings::protect> };
// Counted from zero, so 18 is the nineteenth selectable part. The limit is written as a number and
// does not follow kParts, so it has to be looked at when the number of parts changes.
const SettingDeclaration selectedPart { .key = "selectedPart",
                                        .group = G::Working,
                                        .type = T::Int,
                                        .defaultValue = 0,
                                        .min = 0,
                                        .max = 18,
                                        .intAt = &scalar<&Settings::selectedPart> };
// Counted from zero: 255 is the last of 256 patterns. A pattern number shown from 1 must be
// reduced by one before it is stored.
const SettingDeclaration currentPattern { .key = "currentPattern",
                                          .group = G::Working,
                                          .type = T::Int,
                                          .defaultValue = 0,
                                          .min = 0,
                                          .max = 255,
                                          .intAt = &scalar<&Settings::currentPattern> };
// Signed, with 0 as no shift and the same reach of 24 in both directions.
const SettingDeclaration transpose { .key = "transpose",
                                     .group = G::Working,
                                     .type = T::Int,
                                     .defaultValue = 0,
                                     .min = -24,
                                     .max = 24,
                                     .intAt = &scalar<&Settings::transpose> };
// Six modes, 0 to 5, with no name list attached, so the stored number is all this table offers to
// describe a mode.
const SettingDeclaration metronomeMode { .key = "metronomeMode",
                                         .group = G::Working,
                                         .type = T::Int,
                                         .defaultValue = 0,
                                         .min = 0,
                                         .max = 5,
                                         .intAt = &scalar<&Settings::metronomeMode> };
// -1 lies below the part indices 0 to 18 and stands for no part, so this must be tested before it
// is used as an index. min has to stay at -1: with 0 there, a store meant to clear the choice
// would be clamped to the first part.
const SettingDeclaration motionRecordPart { .key = "motionRecordPart",
                                            .group = G::Working,
                                            .type = T::Int,
                                            .defaultValue = -1,
                                            .min = -1,
                                            .max = 18,
                                            .intAt = &scalar<&Settings::motionRecordPart> };
} // namespace declared

namespace
{
using namespace declared;
// Only records listed here can be found by findSetting or seen through settingTable, so a new
// declaration needs a line here as well. Entries are pointers to the named records above, so code
// using a record directly and code walking the table see the same object. Keep the order in line
// with the declarations, since the first groups follow the order of the saved document.
const SettingDeclaration* const table[] = {
    &bpm,
    &tube,
    &master,
    &audioInputLevel,
    &audioInThru,
    &globalMasterTune,
    &globalProtect,
    &globalArpReverse,
    &page,
    &patternLength,
    &songMode,
    &midiClockMode,
    &midiDrumChannel,
    &midiBendRange,
    &midiNoteEnabled,
    &midiProgramEnabled,
    &midiControlEnabled,
    &midiExclusiveEnabled,
    &midiSynthChannel,
    &exportTailSeconds,
    &drumAccentLevel,
    &synthAccentLevel,
    &drumAccentMotion,
    &synthAccentMotion,
    &arpRibbonPosition,
    &arpSliderPosition,
    &level,
    &pitch,
    &sample,
    &pan,
    &mute,
    &solo,
    &drumEgTime,
    &drumAmpEg,
    &drumAccentEnabled,
    &drumModType,
    &drumModDest,
    &drumModSpeed,
    &drumModDepth,
    &drumModBpmSync,
    &fxType,
    &fxEdit1,
    &fxEdit2,
    &bus,
    &send,
    &select,
    &ownBus,
    &selectedEffect,
    &chain12,
    &chain23,
    &arpRibbonTouched,
    &arpReverse,
    &masterTune,
    &protect,
    &selectedPart,
    &currentPattern,
    &transpose,
    &metronomeMode,
    &motionRecordPart,
};
} // namespace

// The span refers to the static array and copies nothing, so callers may keep it for as long as
// the program runs. The records come in table order, not in host order.
std::span<const SettingDeclaration* const> settingTable() { return table; }

// Compares each key in turn and returns the first exact, case-sensitive match. The key must be a
// valid terminated string, since it goes straight to strcmp. Only base keys match:
// "midiSynthChannel" is found, while the saved form "midiSynthChannel3" gives nullptr, and so does
// a host ID such as "tempo", whose key is "bpm".
const SettingDeclaration* findSetting(const char* key)
{
    // One search covers the groups together, so keys must be unique across the whole table and not
    // just within a group. A second "type" in a later group could never be reached.
    for (const auto* d : table)
        if (std::strcmp(d->key, key) == 0)
            return d;
    // An unknown key is an ordinary result, for example from a document with properties this table
    // lacks, so callers must test the pointer before using it.
    return nullptr;
}

// Tells how many values stand behind one record, and so the limit for index in get and set. For
// groups that repeat, the number comes from the group and the record's own count is ignored; a
// count written on a Part setting would have no effect.
int SettingDeclaration::copies() const
{
    switch (group)
    {
        // A route belongs to a part, so both groups have kParts copies and are indexed by the same
        // part number.
        case SettingGroup::Part:
        case SettingGroup::Route: return kParts;
        case SettingGroup::DrumPart: return kDrumParts;
        case SettingGroup::Effect: return kEffects;
        // These trees occur once, so the record decides. midiSynthChannel, for instance, lies in
        // the root but has a count of kSynthParts.
        case SettingGroup::Root:
        case SettingGroup::EffectState:
        case SettingGroup::Working: return count;
    }
    // Reached only if group holds something other than the listed values. A new group therefore
    // falls back to the record's count until it gets a case of its own above.
    return count;
}

// Reads one copy and widens it to double, so callers can treat the three types alike. The index is
// not checked here; it must lie between 0 and copies() - 1. A float comes back with its own
// rounding: 0.8 stored through set reads as roughly 0.80000001, so do not compare the result
// exactly with the declared default.
double SettingDeclaration::get(const Settings& s, int index) const
{
    // The accessors return a writable reference because set uses them too, so the const has to be
    // removed to call them. This function only loads through that reference; keep it so, since
    // callers pass settings they expect to stay unchanged.
    auto& settings = const_cast<Settings&>(s);
    switch (type)
    {
        // Only the accessor that matches the type is filled in for a record, so the type must
        // choose the call. A declaration with a mismatched pair would call through an accessor it
        // never set.
        case SettingType::Float: return floatAt(settings, index).load();
        case SettingType::Int: return intAt(settings, index).load();
        case SettingType::Bool: return boolAt(settings, index).load() ? 1.0 : 0.0;
    }
    return 0.0;
}

// Stores the value as it stands, with no check of range or index. Callers go through inRange
// first, as storeClamped does: converting a NaN or a number too big for int is undefined behaviour
// in C++.
void SettingDeclaration::set(Settings& s, int index, double value) const
{
    switch (type)
    {
        case SettingType::Float: floatAt(s, index) = static_cast<float>(value); break;
        // The cast drops the fraction and does not round: 128.7 is stored as 128 and -1.9 as -1. A
        // caller that wants the nearest step has to round beforehand.
        case SettingType::Int: intAt(s, index) = static_cast<int>(value); break;
        // The counterpart of get, which reports a Bool as 0.0 or 1.0. Here a nonzero number counts
        // as true, a negative one included.
        case SettingType::Bool: boolAt(s, index) = value != 0.0; break;
    }
}

// Works out the value a setting accepts without storing it. The order matters: numbers that are
// not finite are replaced first, then the special rules, then Bool, and the plain clamp comes
// last. An infinity yields the default and not the nearest limit. Fractions survive for Int
// settings, so 128.7 for bpm is returned as it is and only cut down by set.
double SettingDeclaration::inRange(double value, int index) const
{
    // A value that is not a number reads as this copy's own default.
    if (! std::isfinite(value))
        return defaultFor(index);
    switch (rule)
    {
        // Unlike the Bool test further down, negative numbers count as off here: -3 gives 0, while
        // a Bool setting under the plain rule would read -3 as on.
        case ReadRule::Flag: return value > 0.0 ? 1.0 : 0.0;
        case ReadRule::ExportTail:
        {
            // Limits the number before the cast, because converting a huge double to int is
            // undefined. The upper bound only has to exceed 4, since larger numbers end in the
            // same last step. The cast cuts fractions, so 0.9 counts as 0 and 2.7 as 2.
            const int v = static_cast<int>(std::clamp(value, -1.0, 1e6));
            // Moves up to the next offered length: 0 stays 0, 1 and 2 give 2, 3 and 4 give 4, and
            // the rest give 8. The rest includes negative numbers: -3 was limited to -1 above,
            // matches none of the tests and ends as 8.
            return v == 0 ? 0.0 : (v >= 1 && v <= 2) ? 2.0 : (v >= 3 && v <= 4) ? 4.0 : 8.0;
        }
        // Leaves the switch for the common handling below, which tells Bool settings from numeric
        // ones.
        case ReadRule::Clamp: break;
    }
    // Has to come before the clamp, which would return 0.3 unchanged for a Bool and turn -2 into
    // 0. Here both become 1, in agreement with the test in set.
    if (type == SettingType::Bool)
        return value != 0.0 ? 1.0 : 0.0;
    // std::clamp requires min not to exceed max, so a declaration must keep them in order. For
    // pan, -1.5 becomes -1 and 0.25 passes unchanged.
    return std::clamp(value, min, max);
}

// The checked way to write a setting from outside, such as a loaded document or a host. It joins
// the index check, inRange and set, so a tempo of 500 is stored as 300. It returns nothing, so a
// caller that needs to know what was stored must read it back with get.
void storeClamped(Settings& s, const SettingDeclaration& d, int index, double value)
{
    // A bad index is ignored without a report and leaves the settings untouched. This check is
    // what keeps element from reaching outside its array, so it must stay ahead of the store.
    if (index < 0 || index >= d.copies())
        return;
    // The index goes to inRange as well, because defaults can differ between copies: a NaN for
    // midiSynthChannel at index 2 stores that copy's default of 3, not 1.
    d.set(s, index, d.inRange(value, index));
}
} // namespace kiv::core
