#pragma once

#include "seq/Event.h"

#include <array>
#include <cstdint>

namespace kiv::seq
{

struct Pattern;
class Store;

constexpr int kPlayableParts = 14; // parts 0..13: the drum and synth parts, not the accent tracks

// The pattern playback cursor: which pattern and step play, what follows at
// the pattern end (a queued pattern or a chain of set slots), transpose, and
// the roll and gate bookkeeping. Mute and solo are not its business: the
// owner drops the triggers of parts it does not hear. Audio thread only; plain
// fixed-size state, so it can be embedded and copied freely (a copy to be
// rendered on its own names its store again, see holdStore).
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
    // The owner ended the part's held note itself (the part went unheard):
    // no release follows and the part's next note is not legato.
    void endHeldNote(int part);

    // Runs the given number of samples, calling back for each event with its
    // offset inside the run. A tempo override above 0 replaces the pattern's tempo.
    void render(const Store& store, int samples, double sampleRate, double tempoOverride, EventCallback callback,
                void* context);

    // An owner that renders a block one sample per call names the store it
    // plays for the block (nullptr when none), promising that the store
    // stays unchanged until it names another or nullptr. Calls on the held
    // store then keep what they found in the playing step instead of looking
    // at every track on every sample. Every call names the store afresh, even
    // the same one, so a store freed and another made at its address is
    // never mistaken for it. While a store is held the owner changes the
    // roll counts and gates only through the operations above.
    void holdStore(const Store* store);

    // Advances up to `limit` samples that render would play without an
    // event, with the same arithmetic, and returns how many: it stops before
    // the first sample on which a step may begin, a hit may be due, a held
    // note may end or the step must be worked out afresh. Same arguments as
    // render; a stopped or paused playback has nothing to play and passes all.
    int passQuietSamples(const Store& store, int limit, double sampleRate, double tempoOverride);

private:
    // What the playing step is rendered with, and what it was worked out
    // for: the pattern (null: look afresh), its number, the step, the tempo
    // override and the rate. earliestHit is the lowest phase at which a
    // track owes its next hit in the step; until the phase reaches it no
    // track has a hit due. gatesHeld says whether a synth part holds a note:
    // only the full pass starts or ends one (a count-down stops short of 0).
    struct Course
    {
        const Pattern* pattern = nullptr;
        int patternNumber = -1;
        int step = -1;
        int steps = 0; // timeline steps of the pattern
        int storage = 0; // storage index of the step
        double tempoOverride = 0.0;
        double sampleRate = 0.0;
        double tempo = 0.0;
        double stepQuarters = 0.0;
        double quartersPerSample = 0.0;
        double phasePerSample = 0.0;
        double earliestHit = 0.0;
        bool gatesHeld = false;
    };

    void clearRollsAndGates();
    void advanceToNextPattern(const Store& store);
    // Works out the course of the playing step; false when the pattern
    // cannot be played (the position then holds).
    bool lookAtStep(const Store& store, double sampleRate, double tempoOverride);
    void playSample(const Pattern& p, const Course& c, int offset, EventCallback callback, void* context);
    double earliestPendingHit(const Pattern& p, int storage) const;
    bool anyGateHeld() const;
    // Counts the held notes down by one sample, unless one of them would
    // end on it: then nothing changes and the full pass must run.
    bool countDownGatesUnlessOneEnds(double quartersPerSample);
    void enterNextStep(const Store& store, int steps);
    void forgetCourse();

    Course course;
    const Store* heldStore = nullptr;
};

} // namespace kiv::seq
