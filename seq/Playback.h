#pragma once

#include "seq/Event.h"

#include <array>
#include <cstdint>

namespace kiv::seq
{

class Store;

constexpr int kPlayableParts = 14; // parts 0..13 take mute and solo

// The pattern playback cursor: which pattern and step play, what follows at
// the pattern end (a queued pattern or a chain of set slots), mute and solo,
// transpose, and the roll and gate bookkeeping. Audio thread only; plain
// fixed-size state, so it can be embedded and copied freely.
struct Playback
{
    std::int32_t pattern = 0;
    std::int32_t queued = -1; // takes over at the end of the playing pattern
    std::int32_t step = 0; // timeline step
    std::int32_t transpose = 0; // semitones added to synth notes
    std::int32_t chainSet = -1;
    std::int32_t chainFirst = 0;
    std::int32_t chainLast = 0;
    std::int32_t chainSlot = -1; // slot last played in the chain
    double phase = 0.0; // position inside the step, 0..1
    std::array<std::uint8_t, 16> rollCount {};
    std::array<double, 16> gateLeft {}; // quarters until the held synth note ends
    std::array<bool, kPlayableParts> muted {};
    std::array<bool, kPlayableParts> soloed {};
    bool playing = false;
    bool paused = false;
    bool stepStart = true;
    // Set by render when the playing pattern passed its end during that call.
    // A one-step pattern never leaves step 0, so its owner cannot see the wrap
    // from the step number alone.
    bool wrapped = false;

    void start(int patternNumber);
    void stop();
    void seekToQuarter(const Store& store, double quarter);
    // As seekToQuarter, but hits of the new step from `unplayedFrom` on are
    // still to play: a loop wrap lands a fraction of a sample past the loop
    // start, and the hit on the start itself must not count as played.
    void seekToQuarter(const Store& store, double quarter, double unplayedFrom);
    bool queuePattern(int p);
    bool queueSetPattern(const Store& store, int set, int slot);
    bool setChain(int set, int first, int last);
    void clearChain();
    void setTranspose(int semitones);
    bool setMute(int part, bool on);
    bool setSolo(int part, bool on, bool additive);
    void clearMuteSolo();
    bool isMuted(int part) const;
    bool isSoloed(int part) const;
    bool isAudible(int part) const;

    // Runs the given number of samples, calling back for each event with its
    // offset inside the run. A tempo override above 0 replaces the pattern's tempo.
    void render(const Store& store, int samples, double sampleRate, double tempoOverride, EventCallback callback,
                void* context);

private:
    void clearRollsAndGates();
    void advanceToNextPattern(const Store& store);

    // Per-sample rates and the step's storage index, kept with the values
    // they were worked out from so that a change of any of them recomputes
    // them; the divisions stay off the samples in between.
    struct RateCache
    {
        double tempo = -1.0;
        double sampleRate = -1.0;
        double stepQuarters = -1.0;
        double quartersPerSample = 0.0;
        double phasePerSample = 0.0;
    };
    struct StepCache
    {
        int step = -1;
        int length = -1;
        int lastStep = -1;
        int storage = -1;
    };
    RateCache rates;
    StepCache stepIndex;
};

} // namespace kiv::seq
