#pragma once

#include "seq/Event.h"
#include "seq/Playback.h"
#include "song/AutomationPlan.h"
#include "song/Event.h"
#include "song/PatternInfo.h"
#include "song/Song.h"

#include <cstddef>
#include <cstdint>

namespace kiv::seq
{
class Store;
}

namespace kiv::song
{
// Plays one song: walks its positions, plays each position's pattern through
// the embedded pattern playback, applies the song's tempo and mute rules and
// replays the recorded events at their beats. Everything reaches the owner as
// Output records stamped with their sample offset, one sample at a time, so
// that song events, pattern events and position changes interleave exactly.
// Audio thread (or an export thread) only; never allocates.
struct Playback
{
    // One thing that happened while a song played, at a sample offset.
    struct Output
    {
        std::uint8_t kind = 0; // 0 position entered, 1 pattern event, 2 song event
        std::int32_t offset = 0;
        std::int32_t position = 0;
        std::int32_t pattern = 0;
        std::int32_t noteOffset = 0;
        double tempo = 0.0;
        std::uint16_t mutes = 0;
        seq::Event patternEvent {};
        Event songEvent {};
        bool glide = false; // "Knob" events: glide from this value to glideTarget
        float glideTarget = 0.0f;
        std::int32_t glideSamples = 1;
    };

    static constexpr std::uint8_t kPositionEntered = 0;
    static constexpr std::uint8_t kPatternEvent = 1;
    static constexpr std::uint8_t kSongEvent = 2;
    // Pattern events kept per sample; more are dropped and reported in `overflow`.
    static constexpr int kPatternEventsPerSample = 128;

    using Callback = void (*)(void* context, const Output& output);

    seq::Playback sequencer;
    std::uint64_t position = 0; // position being played
    std::uint64_t nextEvent = 0; // first song event not yet emitted
    double beat = 0.0; // quarters elapsed inside the position
    double tempo = 120.0; // bpm in force
    std::uint16_t mutes = 0; // part-mute mask in force, bit i = part i
    bool active = false;
    bool paused = false; // set by seek; the owner clears it (and the sequencer's) to resume
    bool enterPending = false;
    bool forceMutes = false; // the next entry takes the catalogue mutes even on the same pattern
    bool keepTempo = false; // the next entry keeps the tempo (after a seek)
    bool keepMutes = false; // the next entry keeps the mutes (after a seek)
    const AutomationPlan* plan = nullptr; // the song's plan, or none: no glides
    const Catalogue* catalogue = nullptr; // or none: position mutes are not looked up
    bool overflow = false; // the last render dropped pattern events

    // Plays the song from the start of a position; an out-of-range position
    // leaves the player inactive.
    void start(const Song& song, const seq::Store& store, std::size_t at);

    // Starts at a beat inside a position without sound and leaves the player
    // paused there with the tempo and mutes that the song's rules and earlier
    // events give. False, and nothing changed, when the position does not exist
    // or the beat is not finite or not inside the position's pattern.
    bool seek(const Song& song, const seq::Store& store, std::size_t at, double beatInPosition);

    // Position entry: tempo and mute rules, transpose, and the kind-0 output.
    void enter(const Song& song, const seq::Store& store, int offset, Callback callback, void* context);

    // Plays `samples` samples. A tempo override above 0 (the host's) replaces
    // the song's tempo map for advancing time.
    void render(const Song& song, const seq::Store& store, int samples, double sampleRate, double tempoOverride,
                Callback callback, void* context);

    // As render, with `offset` added to every output and embedded pattern event.
    void renderAtOffset(const Song& song, const seq::Store& store, int samples, int offset, double sampleRate,
                        double tempoOverride, Callback callback, void* context);

    // Moves over up to `limit` samples on which render would emit nothing
    // (no entry, no song event, no pattern event, not a position's last step),
    // with the same arithmetic, and returns how many. Same arguments as render.
    int passQuietSamples(const Song& song, const seq::Store& store, int limit, double sampleRate, double tempoOverride);

private:
    // The position's pattern ended: on to the next position; false when the
    // song ended with it.
    bool leavePosition(const Song& song);
    void renderRange(const Song& song, const seq::Store& store, int samples, int base, double sampleRate,
                     double tempoOverride, Callback callback, void* context);
    Output outputAt(const Song& song, std::uint8_t kind, int offset) const;
    void glideOf(const Song& song, std::size_t index, double sampleRate, Output& out) const;
};
} // namespace kiv::song
