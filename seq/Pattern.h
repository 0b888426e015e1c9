#pragma once

#include <array>
#include <cstdint>
#include <type_traits>

namespace kiv::seq
{

constexpr int kMaxSteps = 128; // storage steps per part: 8 pages of 16
constexpr int kPages = 8;
constexpr int kStepsPerPage = 16;
constexpr int kTracks = 16; // sequencer parts 0..15
constexpr int kMotionSlots = 24;
constexpr int kMotionTargets = 19; // parts 0..15 plus effects 1..3 (16..18)
constexpr int kSynthParts = 5;

constexpr int kFirstSynthPart = 9;
constexpr int kLastSynthPart = 13;
constexpr int kLastDrumPart = 8;
constexpr int kDrumAccentPart = 14;
constexpr int kSynthAccentPart = 15;

constexpr int kMinGate = 25;
constexpr int kMaxGate = 12800;
constexpr int kDefaultNote = 60;
constexpr int kDefaultGate = 75;

constexpr bool isDrumPart(int part) { return part >= 0 && part <= kLastDrumPart; }
constexpr bool isSynthPart(int part) { return part >= kFirstSynthPart && part <= kLastSynthPart; }

enum class MotionMode : std::uint8_t
{
    Off = 0, // kept, not replayed
    Smooth = 1, // sent at each step start, gliding to the next step's value
    OnTrigger = 2, // sent whenever the target part triggers
};

enum class Beat : std::uint8_t
{
    Sixteenth = 0,
    ThirtySecond = 1,
    EighthTriplet = 2,
    SixteenthTriplet = 3,
};

struct Step
{
    std::uint8_t trigger = 0;
    std::uint8_t note = kDefaultNote;
    std::uint16_t gate = kDefaultGate; // hundredths of a step
    std::uint8_t tie = 0;

    bool operator==(const Step&) const = default;
};

using MotionValues = std::array<std::int16_t, kMaxSteps>;

constexpr MotionValues emptyMotionValues()
{
    MotionValues v {};
    for (auto& x : v)
        x = -1;
    return v;
}

struct MotionSlot
{
    std::uint8_t used = 0;
    std::uint8_t target = 0;
    std::uint8_t parameter = 0;
    MotionMode mode = MotionMode::Smooth;
    MotionValues values = emptyMotionValues(); // one per storage step; -1 = no value

    bool operator==(const MotionSlot&) const = default;
};

constexpr std::array<bool, kTracks> allPartsOn()
{
    std::array<bool, kTracks> a {};
    for (auto& x : a)
        x = true;
    return a;
}

struct Pattern
{
    std::array<std::array<Step, kMaxSteps>, kTracks> steps {}; // [part][storage step]
    std::array<MotionSlot, kMotionSlots> motions {};
    std::array<bool, kTracks> swingParts = allPartsOn();
    std::array<bool, kTracks> rollParts {};
    std::uint8_t length = 1; // pages, 1..8
    std::uint8_t lastStep = 16; // steps per page, 1..16
    Beat beat = Beat::Sixteenth;
    std::uint8_t swing = 50; // percent, 50..75
    std::uint8_t rollType = 2; // hits per rolled step, 2..4
    std::uint8_t arpScale = 0; // 0..30
    std::array<std::uint8_t, kSynthParts> arpCenterNotes = { 60, 60, 60, 60, 60 };
    double tempo = 120.0;

    bool operator==(const Pattern&) const = default;

    // Queries. Storage index = page * 16 + step in page; timeline index counts
    // only the played steps, in playing order.
    int timelineLength() const; // length * lastStep (0 for a layout beyond 8 x 16)
    int storageIndex(int timelineStep) const;
    int timelineIndex(int storageStep) const;
    int pageStep(int page, int step) const;
    double stepQuarters() const;
    int motionValue(int target, int parameter, int storageStep) const;
    int findMotionSlot(int target, int parameter) const; // slot index or -1

    // Setters: true when applied; out-of-range arguments change nothing.
    bool setLength(int pages);
    bool setBeat(Beat value);
    bool setLastStep(int value);
    bool setSwing(int value);
    bool setRollType(int value);
    bool setArpScale(int value);
    bool setArpCenterNote(int part, int note);
    bool setStep(int part, int storageStep, bool trigger, int note, int gate);
    bool setTrigger(int part, int storageStep, bool trigger);
    bool setNote(int part, int storageStep, int note);
    bool setGate(int part, int storageStep, int gate);

    // Live recording.
    bool recordAtQuarter(int part, double quarter, int note, int gate);
    bool recordHeldAtQuarter(int part, double startQuarter, double endQuarter, int note);
    bool recordRest(int part, int storageStep);
    bool recordTie(int part, int storageStep);
    bool shiftNotes(int part, int semitones);

    // Motion sequences.
    bool setMotion(int target, int parameter, MotionMode mode, int storageStep, int value);
    bool setMotionMode(int target, int parameter, MotionMode mode);
    bool clearMotion(int target, int parameter);
    bool clearMotions(int target);

    // Whole parts.
    bool clearPart(int part);
    bool movePart(int part, int amount, bool wrap);
};

static_assert(std::is_trivially_copyable_v<Step>);
static_assert(std::is_trivially_copyable_v<MotionSlot>);
static_assert(std::is_trivially_copyable_v<Pattern>);
static_assert(std::is_standard_layout_v<Pattern>);

} // namespace kiv::seq
