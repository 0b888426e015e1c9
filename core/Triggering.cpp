// Playing a part: a drum hit (or its stand-in tone), a synth note, and the
// sequencer events that lead to them.
#include "core/Block.h"
#include "core/SettingTable.h"

#include "drum/ParametersFromKnobs.h"
#include "synth/NoteStart.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

// Mute wins over solo: a part that is both muted and soloed stays silent. With no solo anywhere,
// each unmuted part is audible; with one or more, only the soloed ones are.
bool Instrument::isAudible(int part) const
{
    if (part < 0 || part >= kParts || settings.mute[part].load())
        return false;
    bool anySolo = false;
    for (int p = 0; p < kParts; ++p)
        anySolo |= settings.solo[p].load();
    return ! anySolo || settings.solo[part].load();
}

int Instrument::resolveTriggerNote(int part, int note) const
{
    // A trigger without a note plays a synth part at the note its pitch knob
    // names; the voice and the MIDI note-on both use this one value.
    if (note >= 0 || part < kFirstSynthPart || part >= kParts)
        return note;
    // Reached only by a synth part with a negative note; drum parts get their negative note back
    // unchanged.
    return kiv::synth::noteForPitchKnob(settings.pitch[part].load());
}

void Instrument::trigger(int part, int note, const kiv::drum::Bank* drumBank, bool legato, bool accent)
{
    // All indexing by part below relies on this test.
    if (part < 0 || part >= kParts || ! isAudible(part))
        return;

    if (part < kDrumParts)
    {
        const int slot = clampTo(declared::sample, settings.sample[part].load());
        if (drumBank != nullptr && drumBank->usableSlot(slot) != nullptr)
        {
            const auto parameters = kiv::drum::parametersFromKnobs(
                slot, settings.pitch[part].load(), settings.drumEgTime[part].load(),
                settings.drumAmpEg[part].load() != 0, settings.level[part].load(), settings.pan[part].load(),
                settings.drumAccentEnabled[part].load(), settings.drumModType[part].load(),
                settings.drumModDest[part].load(), settings.drumModSpeed[part].load(),
                settings.drumModDepth[part].load(), settings.drumModBpmSync[part].load());
            // The accent is handed over unapplied; the engine raises the level only if the part's
            // accent is enabled in the parameters.
            drumEngine.trigger(drumBank, part, parameters, accent, settings.drumAccentLevel.load());
            return;
        }

        // The slots are taken in turn, so when all are sounding the new tone replaces the one
        // started longest ago.
        auto& tone = fallbackTones.voices[static_cast<std::size_t>(fallbackTones.next)];
        fallbackTones.next = (fallbackTones.next + 1) % FallbackTones::kSlots;
        tone.active = true;
        fallbackTones.sounding = true;
        tone.part = part;
        tone.elapsed = 0.0;
        tone.phase = 0.0;
        // Spreads the parts in pitch: part 0 gets 55, part 2 gets 127.
        tone.frequency = 55.0 + 36.0 * part;
        tone.gain = 0.7f * settings.level[part].load();
        // At level 1 the gain is 0.7; a full accent of 127 multiplies it by 1.5, giving 1.05.
        if (accent)
            tone.gain *= 1.0f + 0.5f * static_cast<float>(settings.drumAccentLevel.load()) / 127.0f;
        return;
    }

    const int s = part - kFirstSynthPart;
    auto patch = synthParts.state(s).snapshot();
    // Remembered for refreshSynthVoice, which rebuilds the patch from the settings and would
    // otherwise lose the accent on the first edit.
    runtime.synthNoteAccented[static_cast<std::size_t>(s)] = accent;
    // Only the local patch is raised. The stored level stays as set, so accents do not add up from
    // note to note.
    if (accent)
        patch.level = kiv::synth::accentedLevel(patch.level, settings.synthAccentLevel.load());
    // Callers that resolved the note already get it back unchanged, as it is no longer negative;
    // one that passes a bare trigger gets the pitch knob's note here.
    const int playedNote = std::clamp(resolveTriggerNote(part, note), 0, 127);
    const auto* wave = blockPcmBank != nullptr ? blockPcmBank->findWave(patch.wave, playedNote) : nullptr;
    synthVoices[static_cast<std::size_t>(s)].noteOn(playedNote, patch, static_cast<double>(settings.bpm.load()), wave,
                                                    legato);
}

void Instrument::dispatchPatternEvent(const kiv::seq::Event& event, int offset, const kiv::drum::Bank* drumBank,
                                      bool drumAccent, bool synthAccent)
{
    switch (event.type)
    {
        case kiv::seq::EventType::Trigger:
            if (event.part < kParts)
            {
                // Resolved before trigger so that the sound and the MIDI note cannot differ if the
                // pitch knob moves between the two calls.
                const int note = resolveTriggerNote(event.part, event.note);
                trigger(event.part, note, drumBank, event.legato != 0,
                        event.part < kDrumParts ? drumAccent : synthAccent);
                emitMidiTrigger(event.part, note, offset);
            }
            break;
        case kiv::seq::EventType::Release: releaseSynthPart(event.part, offset); break;
        case kiv::seq::EventType::Motion: applyMotion(event); break;
        case kiv::seq::EventType::Restart:
            // A restart ends the running motion as well as the voices, so a glide from the earlier
            // pass does not go on into the new one.
            ramps.stopMotion();
            resetVoices(offset);
            break;
    }
}

// Brings a voice in line with the settings by building its whole patch anew, so several edits can
// be followed by one refresh. Parts that are not synth parts are ignored.
void Instrument::refreshSynthVoice(int part, const kiv::synth::PcmBank* pcmBank)
{
    const int s = part - kFirstSynthPart;
    if (s < 0 || s >= kSynthParts)
        return;
    auto& voice = synthVoices[static_cast<std::size_t>(s)];
    auto patch = synthParts.state(s).snapshot();
    // Level edits still reach an accented note, with the raise on top.
    if (runtime.synthNoteAccented[static_cast<std::size_t>(s)])
        patch.level = kiv::synth::accentedLevel(patch.level, settings.synthAccentLevel.load());
    // The wave is looked up again for the note the voice holds, since the edit may have changed
    // the patch's wave.
    const int note = std::clamp(voice.currentNote(), 0, 127);
    const auto* wave = pcmBank != nullptr ? pcmBank->findWave(patch.wave, note) : nullptr;
    voice.update(patch, wave);
}

void Instrument::updateSynthVoice(int part) { refreshSynthVoice(part, blockPcmBank); }

// Clamps and stores one sound parameter, and keeps the mixer's copy of pan and level in step. The
// voice is not touched, so a caller that wants the change heard at once calls updateSynthVoice
// afterwards.
void Instrument::setSynthParameter(int part, int parameter, int value)
{
    const int s = part - kFirstSynthPart;
    if (s < 0 || s >= kSynthParts || parameter < 0 || parameter >= kiv::synth::parameterCount)
        return;
    const auto p = static_cast<kiv::synth::Parameter>(parameter);
    // The clamp is given the part's whole state, not just the new value.
    const int clamped = kiv::synth::clampForPart(synthParts.state(s), p, value);
    synthParts.store(s, p, clamped);
    // The mixer holds these two as fractions: a pan of 63 becomes 1.0, and a level of 91 becomes
    // about 0.72. Writing the clamped value keeps both copies equal.
    if (p == kiv::synth::Parameter::Pan)
        settings.pan[part] = static_cast<float>(clamped) / 63.0f;
    else if (p == kiv::synth::Parameter::Level)
        settings.level[part] = static_cast<float>(clamped) / 127.0f;
}
} // namespace kiv::core
