// Motion values and recorded knob moves reaching the sound, at once or as
// ramps, and MIDI parameter changes applied to the settings.
#include "core/Block.h"
#include "core/SettingTable.h"

#include "midi/Normalization.h"
#include "midi/ParameterEffect.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

namespace
{
// Which (target, parameter) pairs glide between steps instead of jumping.
bool canGlide(int target, int parameter)
{
    // Targets 14 and 15 are the drum and synth accent levels in applyMotionValue, which accepts
    // only parameter 0 for them.
    if (target == 14 || target == 15)
        return parameter == 0;
    // Parameters 1 and 2 are the two edit values of an effect slot. Parameter 0 picks the effect
    // type, a choice with nothing to glide through, so it jumps.
    if (target >= 16 && target <= 18)
        return parameter == 1 || parameter == 2;
    if (target >= 9 && target <= 13)
    {
        switch (parameter)
        {
            case 2:
            case 3:
            case 5:
            case 6:
            case 7:
            case 8:
            case 9:
            case 11:
            case 12:
            case 13:
            case 14:
            case 15:
            case 18:
            case 19: return true;
            default: return false;
        }
    }
    // A subset of the drum parameters 35 to 48 that applyMotionValue accepts; the others in that
    // range change only at their step.
    if (target >= 0 && target <= 8)
        return parameter == 36 || parameter == 37 || parameter == 38 || parameter == 39 || parameter == 45
               || parameter == 46;
    return false;
}
} // namespace

// Sets the event's value at once, then, if the event asks for it, claims a free ramp that leads to
// the next value. A negative value means there is nothing to apply, and a running glide is then
// left untouched.
void Instrument::applyMotion(const kiv::seq::Event& event)
{
    if (event.value < 0)
        return;
    const int target = event.part;
    const int parameter = event.parameter;
    applyMotionValue(target, parameter, event.value);

    // A new value for a pair wins over the glide that was heading somewhere else.
    for (auto& ramp : ramps.motion)
        if (ramp.active && ramp.part == target && ramp.param == parameter)
            ramp.active = false;

    // Checked only after the old glide has been cancelled, so an event that merely jumps still
    // ends an earlier glide of the same pair. Requiring at least one glide sample also keeps the
    // division for the step below away from zero.
    if (event.motionMode != 1 || event.nextValue < 0 || event.glideSamples < 1 || ! canGlide(target, parameter))
        return;
    for (auto& ramp : ramps.motion)
    {
        // The first idle slot is taken. If all are busy the loop runs out, and the value stays
        // where it was set, without a glide.
        if (ramp.active)
            continue;
        ramp.active = true;
        ramps.motionLive = true;
        ramp.part = target;
        ramp.param = parameter;
        ramp.current = static_cast<float>(event.value);
        ramp.target = static_cast<float>(event.nextValue);
        // Change per sample: from 20 to 100 over 400 samples gives 80 / 400 = 0.2.
        ramp.step = (ramp.target - ramp.current) / static_cast<float>(event.glideSamples);
        ramp.remaining = event.glideSamples;
        return;
    }
}

// Writes one motion value to the setting its target stands for, clamped to that setting's range on
// the branches that store it directly. Pairs that match no branch are ignored.
void Instrument::applyMotionValue(int target, int parameter, int value)
{
    if (target == 14 && parameter == 0)
    {
        // The value is dropped when accent motion is switched off, and the accent level keeps its
        // present setting.
        if (settings.drumAccentMotion.load())
            settings.drumAccentLevel = clampTo(declared::drumAccentLevel, value);
        return;
    }
    if (target == 15 && parameter == 0)
    {
        if (settings.synthAccentMotion.load())
            settings.synthAccentLevel = clampTo(declared::synthAccentLevel, value);
        return;
    }
    if (target >= 0 && target < kDrumParts && parameter >= 35 && parameter <= 48)
    {
        applyMidiParameter(target, parameter, value);
        return;
    }
    if (target >= kFirstSynthPart && target < kParts && parameter >= 0 && parameter < kiv::synth::parameterCount)
    {
        const int s = target - kFirstSynthPart;
        const auto p = static_cast<kiv::synth::Parameter>(parameter);
        // The limits are worked out from the part's present state and not from the parameter
        // alone, so the clamp needs the state as it is just before the store.
        synthParts.store(s, p, kiv::synth::clampForPart(synthParts.state(s), p, value));
        // Storing the parameter changes only the part's state; this call carries it on to the
        // voice.
        updateSynthVoice(target);
        return;
    }
    if (target >= 16 && target <= 18)
    {
        const int slot = target - 16;
        if (parameter == 0)
            settings.fxType[slot] = clampTo(declared::fxType, value);
        else if (parameter == 1)
            settings.fxEdit1[slot] = clampTo(declared::fxEdit1, value);
        else if (parameter == 2)
            settings.fxEdit2[slot] = clampTo(declared::fxEdit2, value);
        else
            return;
        // The output stage holds its own settings for each slot, so they are refreshed here after
        // a change. Unknown parameters have already returned and cause no refresh.
        output.output.settings[static_cast<std::size_t>(slot)] = settings.effectSettings(slot);
    }
}

// Applies the recorded value at once, ends any glide of the same knob and, if the recording
// glides, claims a free ramp towards the target. It is the counterpart of applyMotion for recorded
// knobs, with the ramp length possibly given in MIDI clocks.
void Instrument::beginRecordedKnob(const kiv::song::Playback::Output& played, bool followsExternalClock)
{
    const int part = played.songEvent.part;
    const int code = played.songEvent.parameter;
    const float value = played.songEvent.value;
    applyRecordedKnob(part, code, value);

    for (auto& ramp : ramps.recordedKnob)
        if (ramp.active && ramp.part == part && ramp.param == code)
            ramp.active = false;
    // A NaN or infinite endpoint would spread into the ramp's step and from there into each value
    // it produces.
    if (! played.glide || ! std::isfinite(played.glideTarget) || ! std::isfinite(value))
        return;

    double length = played.glideSamples;
    if (followsExternalClock)
    {
        // The glide was measured in MIDI clocks; it is played in samples.
        const double tempo =
            router.measuredTempo > 0.0 ? router.measuredTempo : static_cast<double>(settings.bpm.load());
        // Clocks per second are tempo * 24 / 60. At 120 BPM that is 48, so a glide of 24 clocks at
        // 48000 Hz lasts 24 * 48000 / 48 = 24000 samples.
        length = length * sampleRate / (tempo * 24.0 / 60.0);
        // The upper bound is the largest 32-bit int, which keeps the cast to int below in range
        // when the tempo is very low.
        length = std::clamp(length, 1.0, 2147483647.0);
    }
    for (auto& ramp : ramps.recordedKnob)
    {
        if (ramp.active)
            continue;
        const int samples = static_cast<int>(length);
        ramp.active = true;
        ramps.recordedKnobLive = true;
        ramp.part = part;
        ramp.param = code;
        ramp.current = value;
        ramp.target = played.glideTarget;
        // A length under one sample truncates to 0; the step is then 0 instead of a division by
        // zero.
        ramp.step = samples >= 1 ? (ramp.target - value) / static_cast<float>(samples) : 0.0f;
        ramp.remaining = std::max(samples, 0);
        return;
    }
}

// Sends a recorded value to its setting by code range: 0 to 55 and 1000 to 1055 are MIDI
// parameters, 2000 to 2005 direct settings and 3000 to 3020 synth parameters. Other codes are
// ignored.
void Instrument::applyRecordedKnob(int part, int code, float value)
{
    // lround has no defined result for NaN or infinity, so such values must be turned away before
    // it.
    if (! std::isfinite(value))
        return;
    // Rounds to the nearest whole number, halves away from zero, so 63.5 becomes 64. Branches for
    // fractional settings use the unrounded value instead.
    const int v = static_cast<int>(std::lround(value));
    if (code >= 3000 && code <= 3020)
    {
        setSynthParameter(part, code - 3000, v);
        updateSynthVoice(part);
    }
    else if (code >= 0 && code <= 55)
    {
        // These codes hold values as they came in over MIDI, so an event is rebuilt to put them
        // through the same normalisation as live input. Codes from 1000 upwards skip that step:
        // 1037 passes its value straight to parameter 37.
        kiv::midi::Event event;
        event.type = kiv::midi::EventType::Parameter;
        event.part = part;
        event.parameter = static_cast<kiv::midi::Parameter>(code);
        event.data2 = v;
        const auto normalised = kiv::midi::normalizedForProcessor(event);
        applyMidiParameter(part, code, normalised.data2);
    }
    else if (code >= 1000 && code <= 1055)
        applyMidiParameter(part, code - 1000, v);
    else if (code == 2000)
        settings.master = clampTo(declared::master, value);
    else if (code == 2001)
        settings.tube = clampTo(declared::tube, value);
    else if (code == 2002)
        settings.bpm = clampTo(declared::bpm, v);
    else if (code == 2003)
        settings.audioInputLevel = clampTo(declared::audioInputLevel, value);
    else if (code == 2004)
        settings.audioInThru = value >= 0.5f;
    else if (code == 2005 && part >= 0 && part < kParts)
        settings.pitch[part] = clampTo(declared::pitch, value);
}

// Shared by live MIDI, drum motion and recorded knobs. parameterEffect turns the parameter into a
// list of setting changes, and the loop carries them out in order, so one parameter can alter
// several settings.
void Instrument::applyMidiParameter(int part, int parameter, int value)
{
    // Only synth parts have a mode; other parts pass 0. The clamp keeps a stored mode within 0 to
    // 15 before parameterEffect uses it.
    int synthMode = 0;
    if (part >= kFirstSynthPart && part < kParts)
        synthMode = std::clamp(synthParts.get(part - kFirstSynthPart, kiv::synth::Parameter::Mode), 0, 15);

    const auto effect = kiv::midi::parameterEffect(part, parameter, value, synthMode);
    for (int i = 0; i < effect.count; ++i)
    {
        const auto& c = effect.changes[static_cast<std::size_t>(i)];
        // The checks use the part and slot named by the change, not the function's arguments,
        // because those are what index the arrays below. A change that is out of range is skipped
        // and the rest still apply.
        const bool partOk = c.part >= 0 && c.part < kParts;
        const bool drumOk = c.part >= 0 && c.part < kDrumParts;
        const bool slotOk = c.slot >= 0 && c.slot < kEffects;
        using S = kiv::midi::Setting;
        switch (c.setting)
        {
            case S::None: break;
            case S::SynthParameter:
                if (c.part >= kFirstSynthPart && c.part < kParts)
                {
                    synthParts.store(c.part - kFirstSynthPart, c.synthParameter, c.intValue);
                    updateSynthVoice(c.part);
                }
                break;
            case S::PartPan:
            case S::DrumPan:
                if (partOk)
                    settings.pan[c.part] = c.floatValue;
                break;
            case S::PartLevel:
            case S::DrumLevel:
                if (partOk)
                    settings.level[c.part] = c.floatValue;
                break;
            case S::PartSend:
                if (partOk)
                    settings.send[c.part] = c.intValue != 0;
                break;
            case S::PartSelect:
                if (partOk)
                    settings.select[c.part] = clampTo(declared::select, c.intValue);
                break;
            case S::FxType:
                if (slotOk)
                    settings.fxType[c.slot] = clampTo(declared::fxType, c.intValue);
                break;
            case S::FxEdit1:
                if (slotOk)
                    settings.fxEdit1[c.slot] = clampTo(declared::fxEdit1, c.intValue);
                break;
            case S::FxEdit2:
                if (slotOk)
                    settings.fxEdit2[c.slot] = clampTo(declared::fxEdit2, c.intValue);
                break;
            case S::Chain12: settings.chain12 = c.intValue != 0; break;
            case S::Chain23: settings.chain23 = c.intValue != 0; break;
            case S::DrumSample:
                if (drumOk)
                    settings.sample[c.part] = clampTo(declared::sample, c.intValue);
                break;
            case S::DrumPitch:
                if (partOk)
                    settings.pitch[c.part] = clampTo(declared::pitch, c.floatValue);
                break;
            case S::DrumEgTime:
                if (drumOk)
                    settings.drumEgTime[c.part] = clampTo(declared::drumEgTime, c.intValue);
                break;
            case S::DrumAmpEg:
                if (drumOk)
                    settings.drumAmpEg[c.part] = c.intValue != 0 ? 1 : 0;
                break;
            case S::PendingRoll:
                if (drumOk)
                    pending.roll[static_cast<std::size_t>(c.part)] = c.intValue != 0 ? 1 : 0;
                break;
            case S::DrumModType:
                if (drumOk)
                    settings.drumModType[c.part] = clampTo(declared::drumModType, c.intValue);
                break;
            case S::DrumModDepth:
                if (drumOk)
                    settings.drumModDepth[c.part] = clampTo(declared::drumModDepth, c.intValue);
                break;
            case S::DrumModSpeed:
                if (drumOk)
                    settings.drumModSpeed[c.part] = clampTo(declared::drumModSpeed, c.intValue);
                break;
            case S::DrumModDest:
                if (drumOk)
                    settings.drumModDest[c.part] = clampTo(declared::drumModDest, c.intValue);
                break;
            case S::DrumModBpmSync:
                if (drumOk)
                    settings.drumModBpmSync[c.part] = c.intValue != 0;
                break;
            // Swing, roll and roll type go to pending instead of settings. The clamp turns a swing
            // of 40 into 50 and one of 80 into 75.
            case S::PendingSwing: pending.swing = std::clamp(c.intValue, 50, 75); break;
            case S::PendingRollType: pending.rollType = std::clamp(c.intValue, 2, 4); break;
            case S::SynthAccentLevel:
                settings.synthAccentLevel = clampTo(declared::synthAccentLevel, c.intValue);
                break;
            case S::DrumAccentLevel: settings.drumAccentLevel = clampTo(declared::drumAccentLevel, c.intValue); break;
            case S::SynthMutes:
                // Bit b belongs to synth part b, and a set bit mutes. The value 5 (binary 00101)
                // mutes the first and third synth parts and unmutes the others, since each part's
                // mute is rewritten.
                for (int b = 0; b < kSynthParts; ++b)
                    settings.mute[kFirstSynthPart + b] = ((c.intValue >> b) & 1) != 0;
                break;
            case S::DrumMutes:
                // The same bit order as for the synth mutes, counted from drum part 0.
                for (int b = 0; b < kDrumParts; ++b)
                    settings.mute[b] = ((c.intValue >> b) & 1) != 0;
                break;
            case S::SynthAccentMotion: settings.synthAccentMotion = c.intValue != 0; break;
            case S::DrumAccentMotion: settings.drumAccentMotion = c.intValue != 0; break;
        }
    }
}
} // namespace kiv::core
