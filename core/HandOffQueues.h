#pragma once

#include "dsp/SpscRing.h"

#include <array>
#include <atomic>
#include <cstdint>

namespace kiv::core
{
constexpr std::size_t kQueueSlots = 128;

// A note recorded on the audio thread, folded into the current pattern on the
// message thread.
struct NoteRecord
{
    int pattern = 0;
    int part = 0;
    int note = 60;
    double start = 0.0; // quarters
    double end = 0.0; // quarters
    bool held = false;
};

// A knob move recorded as pattern motion.
struct MotionRecord
{
    int pattern = 0;
    int target = 0;
    int parameter = 0;
    int step = 0; // storage step
    int value = 0;
};

// A note played on the panel keys while recording.
struct LiveNote
{
    int part = 0;
    int note = 60;
    bool isOff = false;
};

// A knob move to be recorded as pattern motion.
struct KnobMove
{
    int part = 0;
    int parameter = 0;
    int value = 0;
};

using NoteRecordRing = dsp::SpscRing<NoteRecord, kQueueSlots>;
using MotionRecordRing = dsp::SpscRing<MotionRecord, kQueueSlots>;
using LiveNoteRing = dsp::SpscRing<LiveNote, kQueueSlots>;
using KnobMoveRing = dsp::SpscRing<KnobMove, kQueueSlots>;

// Single values left for the message thread (or the sample worker); -1 means
// nothing pending, and each is taken by an exchange with -1.
struct PendingSlots
{
    PendingSlots() { clear(); }
    void clear()
    {
        patternTempo = -1;
        songTempo = -1;
        songTempoLock = -1;
        for (auto& r : roll)
            r = -1;
        rollType = -1;
        swing = -1;
        patternSelection = -1;
    }

    std::atomic<int> patternTempo; // tempo in bits 0..15, pattern in bits 16..23
    std::atomic<int> songTempo;
    std::atomic<int> songTempoLock;
    std::array<std::atomic<int>, 9> roll;
    std::atomic<int> rollType;
    std::atomic<int> swing;
    std::atomic<int> patternSelection; // a pattern chosen by MIDI program change
};

inline int packPatternTempo(int pattern, int tempo) { return ((pattern & 0xff) << 16) | (tempo & 0xffff); }
} // namespace kiv::core

namespace kiv::core
{
// A synth note held while recording, until its note-off gives its length.
struct HeldNote
{
    int pattern = -1; // -1: nothing held
    int note = 0;
    double start = 0.0; // quarters
    std::uint64_t startSample = 0;
};
} // namespace kiv::core
