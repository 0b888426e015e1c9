#include "song/Playback.h"

#include "seq/Pattern.h"
#include "seq/Store.h"
#include "song/EventRules.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace kiv::song
{
namespace
{

// A song event is due once the position's beat has reached it within this.
constexpr double kDueTolerance = 1e-9;

// A recorded hit or note of a part takes the place of the pattern's own.
bool replacesPatternPart(const Event& e)
{
    const bool hit =
        e.type == EventType::Drum || e.type == EventType::Keyboard || (e.type == EventType::Arp && e.parameter == 0);
    // The part test also keeps out song-wide events, whose part of -1 could not be shifted into
    // the replacement mask.
    return hit && e.part >= 0 && e.part < seq::kTracks;
}

// Takes the sequencer's events of one sample and hands them on as outputs,
// leaving out the ones that recorded song events replace.
struct PatternSink
{
    const std::vector<Event>* events = nullptr;
    std::size_t dueBegin = 0;
    std::size_t dueEnd = 0;
    std::uint16_t replacedParts = 0;
    Playback::Output base;
    Playback::Callback callback = nullptr;
    void* context = nullptr;
    int count = 0;
    bool overflow = false;

    // A recorded knob move due now wins over the pattern's motion for the same knob.
    bool knobDue(const seq::Event& e) const
    {
        for (std::size_t i = dueBegin; i < dueEnd; ++i)
        {
            const Event& song = (*events)[i];
            if (song.type == EventType::Knob && song.part == e.part && song.parameter == e.parameter)
                return true;
        }
        return false;
    }

    static void forward(void* context, const seq::Event& e)
    {
        auto& sink = *static_cast<PatternSink*>(context);
        // Counted before the replacement checks below, so a pattern event that is left out still
        // uses up one of the places.
        if (sink.count >= Playback::kPatternEventsPerSample)
        {
            sink.overflow = true;
            return;
        }
        ++sink.count;
        const bool note = e.type == seq::EventType::Trigger || e.type == seq::EventType::Release;
        // Releases go with their triggers: either one is left out when a recorded hit for the part
        // is due in this sample.
        if (note && e.part < seq::kTracks && (sink.replacedParts >> e.part) & 1u)
            return;
        if (e.type == seq::EventType::Motion && sink.knobDue(e))
            return;
        Playback::Output out = sink.base;
        out.patternEvent = e;
        // The sequencer is run for one sample per call, so its own offset says nothing about the
        // place in the block; the base offset does.
        out.patternEvent.offset = out.offset;
        sink.callback(sink.context, out);
    }
};

} // namespace

void Playback::start(const Song& song, const seq::Store&, std::size_t at)
{
    active = false;
    // Stopped before the range check, so an out-of-range position ends whatever was playing.
    sequencer.stop();
    if (at >= song.positions.size())
        return;
    position = at;
    beat = 0.0;
    nextEvent = 0;
    // Passes over the events of earlier positions, which would otherwise block the index, since
    // only events of the current position are emitted.
    while (nextEvent < song.events.size() && song.events[nextEvent].position < at)
        ++nextEvent;
    tempo = song.tempo;
    mutes = 0;
    active = true;
    paused = false;
    // Entry waits for the first rendered sample, so that its output has a real offset and the
    // catalogue and store are read then.
    enterPending = true;
    forceMutes = true;
    keepTempo = false;
    keepMutes = false;
    overflow = false;
    const Position& here = song.positions[at];
    sequencer.start(here.pattern);
    sequencer.setTranspose(here.noteOffset);
}

void Playback::enter(const Song& song, const seq::Store& store, int offset, Callback callback, void* context)
{
    if (position >= song.positions.size())
        return;
    const Position& here = song.positions[position];
    const bool first = position == 0;
    const bool patternChanged = first || here.pattern != song.positions[position - 1].pattern;

    // After a seek the tempo already includes the replayed events; taking the pattern's tempo here
    // would undo them. The flag holds for one entry only.
    if (! keepTempo)
    {
        if (song.tempoLock)
        {
            // Under tempo lock only position 0 sets the tempo, so a later entry keeps what
            // recorded tempo events made of it.
            if (first)
                tempo = song.tempo;
        }
        else if (patternChanged)
        {
            tempo = store.patternForPlay(here.pattern).tempo;
        }
    }
    keepTempo = false;

    // A forced entry takes the catalogue mutes even under mute hold, because after a start there
    // is no earlier mask to hold.
    if (! keepMutes && catalogue != nullptr && (forceMutes || (! song.muteHold && patternChanged)))
        mutes = infoOf(*catalogue, here.pattern).mutes;
    keepMutes = false;
    forceMutes = false;

    sequencer.setTranspose(here.noteOffset);
    // Sent after the rules above, so the record carries the tempo and mutes the position begins
    // with.
    if (callback != nullptr)
        callback(context, outputAt(song, kPositionEntered, offset));
    enterPending = false;
}

void Playback::render(const Song& song, const seq::Store& store, int samples, double sampleRate, double tempoOverride,
                      Callback callback, void* context)
{
    renderRange(song, store, samples, 0, sampleRate, tempoOverride, callback, context);
}

void Playback::renderAtOffset(const Song& song, const seq::Store& store, int samples, int offset, double sampleRate,
                              double tempoOverride, Callback callback, void* context)
{
    // The sum is taken in 64 bits, so the check itself cannot overflow, and every offset formed
    // later fits an int.
    if (samples < 0 || offset < 0 || callback == nullptr || std::int64_t(offset) + samples > INT_MAX)
        return;
    renderRange(song, store, samples, offset, sampleRate, tempoOverride, callback, context);
}

Playback::Output Playback::outputAt(const Song& song, std::uint8_t kind, int offset) const
{
    Output out;
    out.kind = kind;
    out.offset = offset;
    out.position = std::int32_t(position);
    const Position& here = song.positions[position];
    out.pattern = here.pattern;
    out.noteOffset = here.noteOffset; // NOLINT(bugprone-signed-char-misuse): a signed semitone count, not a character
    out.tempo = tempo;
    out.mutes = mutes;
    return out;
}

void Playback::glideOf(const Song& song, std::size_t index, double sampleRate, Output& out) const
{
    // A plan built for another version of the song would link the wrong events.
    if (plan == nullptr || plan->size() != song.events.size() || index >= plan->size())
        return;
    const AutomationLink& link = (*plan)[index];
    if (! link.linked || ! (link.seconds > 0.0))
        return;
    out.glide = true;
    out.glideTarget = link.targetValue;
    const double samples = std::round(link.seconds * sampleRate); // halves away from zero
    // Clamped before the conversion, so a very long glide stays in range and a very short one
    // still lasts one sample. Half a second at 48000 Hz gives 24000.
    out.glideSamples = std::int32_t(std::clamp(samples, 1.0, double(INT_MAX)));
}

void Playback::renderRange(const Song& song, const seq::Store& store, int samples, int base, double sampleRate,
                           double tempoOverride, Callback callback, void* context)
{
    overflow = false;
    if (! active || paused || ! (sampleRate > 0.0) || samples < 1 || callback == nullptr
        || position >= song.positions.size())
        return;

    const std::vector<Event>& events = song.events;
    for (int s = 0; s < samples; ++s)
    {
        const int offset = base + s;
        if (enterPending)
            enter(song, store, offset, callback, context);

        // Queue the next position's pattern on the last step, so the sequencer
        // switches exactly at the pattern end.
        const seq::Pattern& pattern = store.patternForPlay(song.positions[position].pattern);
        const int last = pattern.length * pattern.lastStep - 1;
        if (sequencer.step == last && position + 1 < song.positions.size())
            sequencer.queuePattern(song.positions[position + 1].pattern);

        // The song events due now, and what they do to tempo, mutes and the pattern.
        double sampleTempo = tempo;
        std::uint16_t sampleMutes = mutes;
        std::uint16_t replacedParts = 0;
        std::size_t due = nextEvent;
        while (due < events.size() && events[due].position == position && events[due].beat <= beat + kDueTolerance)
        {
            const Event& e = events[due];
            if (replacesPatternPart(e))
                replacedParts = std::uint16_t(replacedParts | (1u << e.part));
            rules::applyMute(e, sampleMutes);
            rules::applyTempo(e, sampleTempo);
            ++due;
        }
        const double effectiveTempo = tempoOverride > 0.0 ? tempoOverride : sampleTempo;

        const std::size_t dueBegin = nextEvent;
        for (std::size_t i = dueBegin; i < due; ++i)
        {
            const Event& e = events[i];
            rules::applyMute(e, mutes);
            rules::applyTempo(e, tempo);
            Output out = outputAt(song, kSongEvent, offset);
            out.songEvent = e;
            if (e.type == EventType::Knob)
                glideOf(song, i, sampleRate, out);
            callback(context, out);
            nextEvent = i + 1;
        }

        tempo = sampleTempo;
        mutes = sampleMutes;
        PatternSink sink;
        sink.events = &events;
        sink.dueBegin = dueBegin;
        sink.dueEnd = due;
        sink.replacedParts = replacedParts;
        sink.base = outputAt(song, kPatternEvent, offset);
        sink.callback = callback;
        sink.context = context;
        sequencer.render(store, 1, sampleRate, effectiveTempo, &PatternSink::forward, &sink);
        overflow = overflow || sink.overflow;

        beat += effectiveTempo / (60.0 * sampleRate);

        // The sequencer reports the end of its pattern itself: a one-step
        // pattern sits on its last step all the time, so the step number
        // alone cannot tell.
        if (sequencer.wrapped && ! leavePosition(song))
            return;
    }
}

bool Playback::leavePosition(const Song& song)
{
    ++position;
    beat = 0.0;
    if (position >= song.positions.size())
    {
        active = false;
        sequencer.stop();
        return false;
    }
    enterPending = true;
    while (nextEvent < song.events.size() && song.events[nextEvent].position < position)
        ++nextEvent;
    return true;
}

int Playback::passQuietSamples(const Song& song, const seq::Store& store, int limit, double sampleRate,
                               double tempoOverride)
{
    if (limit < 1)
        return 0;
    if (! active || paused || ! (sampleRate > 0.0) || position >= song.positions.size())
    {
        overflow = false;
        return limit;
    }
    const std::vector<Event>& events = song.events;
    int passed = 0;
    while (passed < limit)
    {
        // What renderRange does on a sample with no entry, no song event and no
        // pattern event: the sequencer and the beat move on. The last step of
        // a position is left to render (it queues the next pattern, and its
        // end moves the song on or ends it), so the sequencer never wraps here.
        if (enterPending)
            break;
        const seq::Pattern& pattern = store.patternForPlay(song.positions[position].pattern);
        if (sequencer.step >= pattern.timelineLength() - 1)
            break;
        if (nextEvent < events.size() && events[nextEvent].position == position
            && events[nextEvent].beat <= beat + kDueTolerance)
            break;
        const double effectiveTempo = tempoOverride > 0.0 ? tempoOverride : tempo;
        if (sequencer.passQuietSamples(store, 1, sampleRate, effectiveTempo) != 1)
            break;
        overflow = false;
        beat += effectiveTempo / (60.0 * sampleRate);
        ++passed;
    }
    return passed;
}

} // namespace kiv::song
