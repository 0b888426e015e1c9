/*
 * Decides how many seconds of tail an export gets, either the length asked for or one worked out
 * from the song. The automatic length starts from the captured effect settings, the slowest tempo
 * and the longest drum sample. The song's events are then replayed over those settings in their
 * stored order, and the longest tail found at any point wins. Settings that cannot be judged, or
 * an automatic length over the limit, end with a message instead of a result.
 */
#include "plugin/ExportTail.h"

#include "dsp/TailDecision.h"
#include "midi/Normalization.h"

#include <algorithm>
#include <cmath>

namespace kiv::plugin
{
namespace
{
// No drum hit lasts longer than this, so one long sample cannot push every
// automatic tail past the limit.
constexpr double kLongestDrumHitSeconds = 8.0;

double longestDrumSeconds(const drum::Bank& bank)
{
    double longest = 0.0;
    for (int slot = 1; slot <= drum::Bank::slotCount; ++slot)
        if (const auto* sample = bank.usableSlot(slot))
            longest = std::max(longest, static_cast<double>(sample->left.size()) / sample->sampleRate);
    return std::min(longest, kLongestDrumHitSeconds);
}

// One tempo stands for the whole song: with 120 in the song and an event at 90, the result is 90.
// Events that are non-finite or outside the allowed range are ignored.
double slowestTempo(const song::Song& song, const song::Timeline& timeline)
{
    double tempo = song.tempo;
    for (const double t : timeline.tempos)
        tempo = std::min(tempo, t);
    for (const auto& e : song.events)
        if (e.type == song::EventType::Tempo && std::isfinite(e.value) && e.value >= song::kMinTempo
            && e.value <= song::kMaxTempo)
            tempo = std::min(tempo, static_cast<double>(e.value));
    return tempo;
}

// Applies one recorded effect change; false when the event is not one.
bool applyEffectEvent(const song::Event& e, dsp::TailRequest& r)
{
    int parameter = -1;
    double value = e.value;
    // Numbers 1000 to 1055 stand for parameters 0 to 55 with a value used as it is, so 1026
    // becomes 26. Knob events numbered 0 to 55 carry raw values and are converted first.
    if ((e.type == song::EventType::Knob || e.type == song::EventType::Key) && e.parameter >= 1000
        && e.parameter <= 1055)
        parameter = e.parameter - 1000;
    else if (e.type == song::EventType::Knob && e.parameter >= 0 && e.parameter <= 55)
    {
        // A raw controller value, converted as the processor converts it on replay.
        if (! std::isfinite(value))
            return false;
        midi::Event event;
        event.type = midi::EventType::Parameter;
        event.parameter = static_cast<midi::Parameter>(e.parameter);
        event.data2 = static_cast<int>(std::lround(value));
        value = midi::normalizedForProcessor(event).data2;
        parameter = e.parameter;
    }
    if (parameter < 0 || ! std::isfinite(value))
        return false;

    // Clamping before rounding keeps the result within int; non-finite values have already been
    // turned away.
    const int v = static_cast<int>(std::lround(std::clamp(value, -1.0e6, 1.0e6)));
    dsp::EffectSettings* fx[] = { &r.effect1, &r.effect2, &r.effect3 };
    const auto edit = [](int x) { return static_cast<std::uint8_t>(std::clamp(x, 0, 127)); };
    switch (parameter)
    {
        // Each effect's numbers lie 4 apart, so 26 gives (26 - 22) / 4 = 1, the second effect.
        case 22:
        case 26:
        case 30: fx[(parameter - 22) / 4]->type = static_cast<std::uint8_t>(std::clamp(v, 0, 15)); return true;
        case 23:
        case 27:
        case 31: fx[(parameter - 23) / 4]->edit1 = edit(v); return true;
        case 24:
        case 28:
        case 32: fx[(parameter - 24) / 4]->edit2 = edit(v); return true;
        case 34:
            // Bit 0 links effects 1 and 2, bit 1 links 2 and 3; a value of 2 sets only the second
            // link.
            r.chain12 = (v & 1) != 0;
            r.chain23 = (v & 2) != 0;
            return true;
        default: return false;
    }
}
} // namespace

ExportTail exportTail(const ExportCapture& capture, const drum::Bank& drumBank, double requested)
{
    ExportTail tail;
    dsp::TailRequest r;
    const auto clamped = [](dsp::EffectSettings fx)
    {
        fx.type = static_cast<std::uint8_t>(std::min<int>(fx.type, 15));
        fx.edit1 = static_cast<std::uint8_t>(std::min<int>(fx.edit1, 127));
        fx.edit2 = static_cast<std::uint8_t>(std::min<int>(fx.edit2, 127));
        return fx;
    };
    r.effect1 = clamped(capture.effects[0]);
    r.effect2 = clamped(capture.effects[1]);
    r.effect3 = clamped(capture.effects[2]);
    r.chain12 = capture.chain12;
    r.chain23 = capture.chain23;
    r.tempo = slowestTempo(capture.song, capture.timeline);
    // With drum hits capped at 8 seconds this lies between 22 and 32: a 6 second sample gives 24,
    // and anything up to 5.5 gives 22.
    r.extraSeconds = std::max(22.0, 4.0 * longestDrumSeconds(drumBank));
    r.useFixed = true;
    r.fixedSeconds = 0.0;
    r.maxSeconds = kMaxExportTailSeconds;
    r.thresholdDb = -60.0;

    auto decision = dsp::decideTailLength(r);
    if (decision.status != dsp::TailDecision::accepted)
    {
        tail.message = "Invalid export tail settings";
        return tail;
    }
    double needed = std::max(decision.automaticSeconds, 0.0);
    for (const auto& e : capture.song.events)
    {
        // Changes build up in r, so each decision sees every effect change before it. Other events
        // skip the recalculation.
        if (! applyEffectEvent(e, r))
            continue;
        decision = dsp::decideTailLength(r);
        if (decision.status != dsp::TailDecision::accepted)
        {
            tail.message = "Invalid recorded FX tail settings";
            return tail;
        }
        needed = std::max(needed, decision.automaticSeconds);
    }

    tail.automatic = needed;
    // A request of 200 becomes 120, while a negative or non-finite one becomes 0, which selects
    // the automatic length.
    const double given = std::isfinite(requested) ? std::clamp(requested, 0.0, kMaxExportTailSeconds) : 0.0;
    tail.seconds = given > 0.0 ? given : needed;
    // Only an automatic length can fail here, since a given one is already clamped. A request of
    // 10 seconds passes even when the automatic tail is too long.
    if (tail.seconds > kMaxExportTailSeconds)
    {
        tail.message = "Automatic tail exceeds 120 seconds or settings are invalid";
        return tail;
    }
    tail.ok = true;
    return tail;
}
} // namespace kiv::plugin
