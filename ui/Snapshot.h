#pragma once

#include "ui/Control.h"

#include <juce_core/juce_core.h>

#include <array>

namespace kiv::ui
{
// Lamp values. Anything else draws as off.
enum Lamp
{
    LampDefault = 0, // the panel applies its own rule for the control
    LampOff = 1,
    LampLit = 2,
    LampBlink = 3,
};

// Lamps per control, then one per effect slot.
constexpr int kLampCount = kControlCount + 3;
constexpr int kEffectSlotLamp = kControlCount;

// Everything the panel shows, taken by value for each paint.
struct Snapshot
{
    juce::String line1 { "A.01" };
    juce::String line2 { "120.0" };
    juce::String title { "PATTERN" };
    int mode = 0; // 0 none, 1 PATTERN, 2 PART EDIT, 3 STEP EDIT, 4 SONG, 5 GLOBAL, 6 MIDI
    std::array<int, kLampCount> lamps {};
    int part = 0; // 0..13, or 14 / 15 with an accent selected
    int playStep = -1;
    int playPage = -1;
    int page = 0;
    int wavCount = 0;
    bool playing = false;
    bool recording = false;
    bool recordWaiting = false;
    bool keyboard = false;
    bool tempoLock = false;
    bool bpmScanning = false;
    bool bpmFound = false;
    bool bpmFailed = false;
    bool muteHeld = false;
    bool soloHeld = false;
    bool shift = false;
    std::array<bool, 16> steps {};
    std::array<bool, 14> muted {};
    std::array<bool, 14> soloed {};

    int lamp(Control c) const { return lamps[static_cast<std::size_t>(toInt(c))]; }
    void setLamp(Control c, int value) { lamps[static_cast<std::size_t>(toInt(c))] = value; }
};

enum Mode
{
    ModeNone = 0,
    ModePattern = 1,
    ModePartEdit = 2,
    ModeStepEdit = 3,
    ModeSong = 4,
    ModeGlobal = 5,
    ModeMidi = 6,
};
} // namespace kiv::ui
