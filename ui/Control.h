#pragma once

namespace kiv::ui
{
// Every element of the front panel. An element is addressed by (control,
// index); the index is 0 except for the part, accent and step keys.
enum class Control
{
    MasterVolume = 0,
    TubeGain,
    AudioInLevel,
    Value,
    AudioInThru,
    TempoLock,
    AutoBpmScan,
    Write,
    Up,
    Down,
    Pattern,
    PartEdit,
    StepEdit,
    Song,
    Global,
    Midi,
    Reset,
    Rec,
    Stop,
    PlayPause,
    Tap,
    Mute,
    Solo,
    Shift,
    PatternSet,
    Keyboard,
    PageLeft,
    PageRight,
    Ribbon,
    Arpeggiator,
    EffectType,
    FxEdit1,
    FxEdit2,
    FxChain,
    EditSelect,
    MotionSeq,
    PitchGlide,
    Pan,
    EgTime,
    Level,
    AmpEg,
    Roll,
    FxSelect,
    FxSend,
    Motion,
    ModSpeed,
    ModDepth,
    ModType,
    BpmSync,
    ModDest,
    OscType,
    OscEdit1,
    OscEdit2,
    Cutoff,
    Resonance,
    EgInt,
    Drive,
    FilterType,
    DrumPart, // index 0..8: parts 1, 2, 3, 4, 5, 6A, 6B, 7A, 7B
    DrumAccent, // index 14
    SynthPart, // index 0..4: parts S1..S5 (9..13)
    SynthAccent, // index 15
    StepKey, // index 0..15: step within the displayed page
    LoadWavs,
};

constexpr int kControlCount = 64;

constexpr int toInt(Control c) { return static_cast<int>(c); }

// The controls of the part section that an accent selection disables (LEVEL excepted).
constexpr bool isPartSectionControl(Control c)
{
    return toInt(c) >= toInt(Control::PitchGlide) && toInt(c) <= toInt(Control::FilterType);
}
} // namespace kiv::ui
