#pragma once

#include "drum/Bank.h"
#include "drum/DrumVoice.h"
#include "drum/PartSpan.h"
#include "drum/Parameters.h"
#include "drum/PendingRoll.h"
#include "drum/TriggerEvent.h"
#include "dsp/Stereo.h"

#include <array>
#include <cstdint>

namespace kiv::drum
{
// Plays the nine drum parts (0..8: 1, 2, 3, 4, 5, 6A, 6B, 7A, 7B) from a bank with a pool
// of 64 shared voices and 32 pending roll slots. Plain data: nothing here allocates,
// locks or throws, so every operation may run on the audio thread.
//
// Voices keep raw pointers into the bank they were started from: the caller keeps that
// bank alive, and passes the same one to rendering, for as long as they play.
class Engine
{
public:
    static constexpr int partCount = 9;
    static constexpr int voiceCount = 64;
    static constexpr int rollSlotCount = 32;

    using Frames = std::array<dsp::Stereo, partCount>;
    static_assert(PartSpan::partCount == partCount);

    // Stores the output rate (44100 when not a positive finite number) and silences all.
    void prepare(double sampleRate) noexcept;
    // Silences all voices and pending rolls; rate and tempo stay.
    void reset() noexcept;
    // The current tempo, written before each block; 120 when not a positive finite number.
    void setTempo(double bpm) noexcept;
    double tempo() const noexcept { return currentTempo; }
    double sampleRate() const noexcept { return rate; }

    // Starts one voice. Ignored when the part is outside 0..8 or the slot is unusable.
    void trigger(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount) noexcept;
    // Starts one voice, then schedules the rest of a roll of rollCount (2..4) hits spread
    // over stepSamples when the parameters ask for a roll.
    void triggerStep(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount,
                     int rollCount, int stepSamples) noexcept;

    // Advances rolls and voices by one sample; frames is zeroed, then each part's output
    // is written into its own frame.
    void renderParts(const Bank* bank, Frames& frames) noexcept;
    // As count successive renderParts calls, bit for bit, rolls and chokes
    // included, with the tempo held: the output of sample k lands in frame k of
    // each part in out, and out.sounding names every part that sounded on any
    // of them. Renders min(count, PartSpan::maxFrames) samples and returns that
    // number (0 for count <= 0: then nothing changes). Afterwards the engine is
    // as the per-sample calls would leave it, soundingParts() included, so the
    // two forms mix freely.
    int renderPartsSpan(const Bank* bank, int count, PartSpan& out) noexcept;
    // renderParts per sample, the nine parts summed and added to what the buffers hold.
    void render(const Bank* bank, float* left, float* right, int count) noexcept;
    // As render, playing the events (sorted by offset) at their sample offsets.
    void renderBlock(const Bank* bank, float* left, float* right, int count, const TriggerEvent* events,
                     int eventCount) noexcept;

    // No voice sounds and no roll is pending: rendering gives silence and changes nothing.
    bool idle() const noexcept { return liveVoices == 0 && liveRolls == 0; }
    int activeVoices() const noexcept;
    int pendingRolls() const noexcept;
    // Parts that the last renderParts wrote into (bit p for part p); the other
    // frames were left at silence.
    std::uint16_t soundingParts() const noexcept { return sounding; }

private:
    friend class EngineTestAccess;

    void addVoice(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount) noexcept;
    void choke(int part) noexcept;
    DrumVoice& voiceToStart() noexcept;
    void scheduleRoll(int part, const Parameters& parameters, bool accent, int accentAmount, int rollCount,
                      int stepSamples) noexcept;
    void advanceRolls(const Bank* bank) noexcept;
    // False once the voice has ended (it wrote nothing then).
    bool renderVoice(DrumVoice& voice, dsp::Stereo& frame) noexcept;
    // Samples after this one on which advanceRolls only counts down; the
    // engine has rolls pending.
    int samplesBeforeNextRollHit() const noexcept;
    void countDownRolls(int samples) noexcept;
    // Every sounding voice over frames begin..end-1 of a span of count frames;
    // parts that sound on the span's last frame are added to last.
    void renderVoicesOver(int begin, int end, int count, PartSpan& out, std::uint16_t& last) noexcept;
    void renderSummed(const Bank* bank, float& left, float& right) noexcept;

    std::array<DrumVoice, voiceCount> voices {};
    std::array<PendingRoll, rollSlotCount> rolls {};
    double rate = 44100.0;
    double secondsPerSample = 1.0 / 44100.0;
    double currentTempo = 120.0;
    // Bit v set while voice v sounds and bit r while roll slot r is pending, so
    // an idle engine costs next to nothing per sample.
    std::uint64_t liveVoices = 0;
    std::uint32_t liveRolls = 0;
    std::uint16_t sounding = 0;
};
} // namespace kiv::drum
