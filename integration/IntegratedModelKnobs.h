/*
 * Converts between control positions from 0 to 1 and the ranges the processor stores, and tells
 * which controls respond at the moment. setValue scales a position, stores it and in most cases
 * reports it for recording; value reads the setting back with the opposite scaling, so a range
 * changed in one must be changed in the other. What the dial means depends on mode, held Solo,
 * accent and selected part, and the first state that matches wins. Controls that no branch claims
 * go to the prototype model, whose changes setValue then picks up from the settings.
 */
#pragma once

// Knobs, the dial, values shown and availability of the integrated panel
// model; included by IntegratedModel.h.

namespace kiv::integration
{
// Works from the specific to the general: controls with a fixed meaning, the dial by mode, drum
// knobs, mapped synth parameters, then the prototype.
template <typename Processor>
void IntegratedModel<Processor>::setValue(Control control, int index, float value)
{
    using ui::roundEven;
    auto& s = processor.settings;
    const float v = ui::clampUnit(value);
    // The position on the 0 to 127 scale that many settings share: 0.25 becomes 32.
    const int n = roundEven(v * 127.0);
    const int part = selectedPart();
    const auto p = static_cast<std::size_t>(part);

    // Level stays usable because with an accent selected it sets the accent's own level.
    if (accentSelection >= 0 && ui::isPartSectionControl(control) && control != Control::Level)
        return;

    switch (control)
    {
        case Control::AudioInLevel:
            // The stored range is 0 to 2, so the middle of the knob gives 1.
            s.audioInputLevel = 2.0f * v;
            processor.recordUiKnob(-1, 2003, 2.0f * v);
            return;
        case Control::Ribbon:
        case Control::Arpeggiator:
        {
            const bool ribbon = control == Control::Ribbon;
            (ribbon ? s.arpRibbonPosition : s.arpSliderPosition) = v;
            // Ribbon and slider are told apart in the song event by 1 and 2. The event is captured
            // only in song mode with capture armed.
            if (s.songMode.load() && processor.songCaptureArmed())
                processor.captureSongEvent(song::EventType::Arp, part, ribbon ? 1 : 2, v);
            return;
        }
        case Control::EffectType:
        case Control::FxEdit1:
        case Control::FxEdit2:
        {
            const int slot = effectSlot();
            const auto sl = static_cast<std::size_t>(slot);
            int stored = n;
            // Each effect slot has its own codes, 4 apart: slot 1 uses 1026 for the type, 1027 for
            // the first edit knob and 1028 for the second.
            int code = 1023 + 4 * slot;
            if (control == Control::EffectType)
            {
                // Sixteen types, 0 to 15, so the type needs its own scaling instead of the shared
                // 0 to 127.
                stored = roundEven(15.0 * v);
                s.fxType[sl] = stored;
                code = 1022 + 4 * slot;
            }
            else if (control == Control::FxEdit1)
                s.fxEdit1[sl] = stored;
            else
            {
                s.fxEdit2[sl] = stored;
                code = 1024 + 4 * slot;
            }
            processor.recordUiKnob(-1, code, static_cast<float>(stored));
            return;
        }
        case Control::Level:
            if (accentSelection >= 0)
            {
                (accentSelection == 14 ? s.drumAccentLevel : s.synthAccentLevel) = n;
                processor.recordUiKnob(accentSelection, accentSelection == 14 ? 1053 : 1052, static_cast<float>(n));
                return;
            }
            break;
        // The dial's meanings in order of rank. A branch that returns hides those below it, and
        // only a dial that no state claims reaches the prototype.
        case Control::Value:
        {
            if (soloHeld && ! s.songMode.load())
            {
                // Covers -24 to 24, with the middle position giving 0.
                s.transpose = roundEven(48.0 * v) - 24;
                return;
            }
            if (globalMode)
            {
                if (globalItem == 0)
                    s.metronomeMode = roundEven(5.0 * v);
                else if (globalItem == 1)
                {
                    // Covers -50 to 50: position 0.75 gives 25.
                    const int tune = roundEven(100.0 * v) - 50;
                    s.masterTune = tune;
                    // Each of the five synth parts holds its own copy of the tuning, so all of
                    // them have to be updated with the setting.
                    for (int synthPart = 9; synthPart < 14; ++synthPart)
                        processor.setSynthParameter(synthPart, static_cast<int>(synth::Parameter::MasterTuneCents),
                                                    tune);
                }
                else if (globalItem == 2)
                    s.protect = v >= 0.5f;
                else
                    s.arpReverse = v >= 0.5f;
                return;
            }
            // An accent row has no dial value, so the turn is dropped before it can change the
            // part behind it.
            if (accentSelection >= 0)
                return;
            if (mode() == ui::ModeMidi)
            {
                switch (midiItem)
                {
                    case 0: s.midiClockMode = roundEven(2.0 * v); break;
                    case 1:
                        // Drums share one channel, while each synth part has its own. Position 0
                        // is channel 1 and position 1 is channel 16.
                        if (drumSelected())
                            s.midiDrumChannel = roundEven(15.0 * v) + 1;
                        else
                            s.midiSynthChannel[static_cast<std::size_t>(part - 9)] = roundEven(15.0 * v) + 1;
                        break;
                    case 2: s.midiNoteEnabled = v >= 0.5f; break;
                    case 3: s.midiProgramEnabled = v >= 0.5f; break;
                    case 4: s.midiControlEnabled = v >= 0.5f; break;
                    case 5: s.midiExclusiveEnabled = v >= 0.5f; break;
                    // Covers -12 to 12, with 0 in the middle.
                    default: s.midiBendRange = roundEven(24.0 * v) - 12; break;
                }
                return;
            }
            if (s.songMode.load())
            {
                const int count = processor.currentSongPositionCount();
                // With nine positions the middle of the dial gives position 4. An empty song gives
                // 0 instead of a negative position.
                processor.status.songPosition = roundEven(std::max(count - 1, 0) * static_cast<double>(v));
                return;
            }
            if (stepEdit && synthSelected())
            {
                // The gate runs from 25 to 12800, since 12775 is the span above the minimum; the
                // note uses the shared 0 to 127 scale.
                if (secondValue)
                    processor.setStepGate(part, cursorStep(), roundEven(12775.0 * v) + 25);
                else
                    processor.setStepNote(part, cursorStep(), n);
                return;
            }
            if (motionEdit != 0)
            {
                // Writes the single step under the cursor, in the lane that Up or Down has chosen.
                processor.setPatternMotion(motionTarget(), motionLane(), 1, cursorStep(), n);
                return;
            }
            if (keyboard && synthSelected())
            {
                processor.setArpScale(roundEven(30.0 * v));
                return;
            }
            break;
        }
        default: break;
    }

    // Drum knobs come before the synth mapping and need no accent to be selected, because an
    // accent row has none of these settings.
    if (accentSelection < 0 && drumSelected())
    {
        switch (control)
        {
            case Control::Pan:
            {
                // Stored from -1 to 1 but recorded from 1 to 127: the centre is stored as 0 and
                // recorded as 64.
                const float pan = 2.0f * v - 1.0f;
                s.pan[p] = pan;
                processor.recordUiKnob(part, 1038, static_cast<float>(roundEven(63.0 * pan) + 64));
                return;
            }
            case Control::EgTime:
                s.drumEgTime[p] = n;
                processor.recordUiKnob(part, 1039, static_cast<float>(n));
                return;
            case Control::ModSpeed:
                s.drumModSpeed[p] = n;
                processor.recordUiKnob(part, 1046, static_cast<float>(n));
                return;
            case Control::ModDepth:
                // Stored from -63 to 63 and recorded 64 higher, so the middle is 0 in the setting
                // and 64 in the recording.
                s.drumModDepth[p] = roundEven(126.0 * v) - 63;
                processor.recordUiKnob(part, 1045, static_cast<float>(roundEven(126.0 * v) + 1));
                return;
            default: break;
        }
    }

    const auto mapping = synthParameter(control);
    if (synthSelected() && mapping.mapped)
    {
        const auto parameter = static_cast<synth::Parameter>(mapping.parameter);
        // The limits depend on the voice's mode, so the same knob position can store different
        // values after a mode change.
        const auto range = synth::bounds(parameter, processor.synthParts.get(part - 9, synth::Parameter::Mode));
        // With limits of 10 and 20, position 0.5 stores 10 + 5 = 15.
        const int stored = range.min + roundEven((range.max - range.min) * static_cast<double>(v));
        processor.setSynthParameter(part, mapping.parameter, stored);
        processor.recordUiKnob(part, mapping.parameter, static_cast<float>(stored));
        return;
    }

    const int tempoBefore = s.bpm.load();
    // The tempo has to be read before this call, because the prototype may change it while
    // handling the dial.
    fallback.setValue(control, index, v);
    switch (control)
    {
        // What gets recorded is read back from the settings, so it is the value the prototype left
        // there and not the raw knob position.
        case Control::MasterVolume: processor.recordUiKnob(-1, 2000, s.master.load()); break;
        case Control::TubeGain: processor.recordUiKnob(-1, 2001, s.tube.load()); break;
        // The level is kept as a fraction and recorded on the 0 to 127 scale: 0.5 becomes 63.5,
        // without rounding.
        case Control::Level: processor.recordUiKnob(part, 1037, 127.0f * s.level[p].load()); break;
        case Control::PitchGlide: processor.recordUiKnob(part, 2005, s.pitch[p].load()); break;
        case Control::Value:
        {
            // The prototype does not report which setting the dial changed. Tempo and length are
            // therefore compared with earlier values, while a drum part's sample, pitch and level
            // are recorded on each turn.
            const int tempo = s.bpm.load();
            if (tempo != tempoBefore)
                processor.recordUiTempo(static_cast<float>(tempo));
            if (drumSelected())
            {
                processor.recordUiKnob(part, 1035, static_cast<float>(s.sample[p].load()));
                processor.recordUiKnob(part, 2005, s.pitch[p].load());
                processor.recordUiKnob(part, 1037, 127.0f * s.level[p].load());
            }
            const int length = s.patternLength.load();
            // cachedLength is the length last handled here, not the current one, so a length
            // changed elsewhere also leads to a call on the next turn of the dial.
            if (length != cachedLength)
            {
                processor.setPatternLength(length);
                cachedLength = length;
            }
            // In song mode a new tempo is recorded, but the pattern keeps its own.
            if (tempo != tempoBefore && ! s.songMode.load())
                processor.setPatternTempo(tempo);
            break;
        }
        default: break;
    }
}

// Changes nothing and can be called at any time on the message thread. Where it has a case for a
// control, it returns the position that setValue would turn into the stored value; otherwise it
// asks the prototype.
template <typename Processor>
float IntegratedModel<Processor>::value(Control control, int index) const
{
    const auto& s = processor.settings;
    const int part = selectedPart();
    const auto p = static_cast<std::size_t>(part);
    // The casts avoid integer division, which would turn every fraction into 0. A zero span, such
    // as a range with a single value, gives 0 instead of a division by zero.
    const auto ratio = [](int a, int b) { return b == 0 ? 0.0f : static_cast<float>(a) / static_cast<float>(b); };
    switch (control)
    {
        case Control::AudioInLevel: return s.audioInputLevel.load() / 2.0f;
        case Control::Ribbon: return s.arpRibbonPosition.load();
        case Control::Arpeggiator: return s.arpSliderPosition.load();
        case Control::EffectType: return ratio(s.fxType[static_cast<std::size_t>(effectSlot())].load(), 15);
        case Control::FxEdit1: return ratio(s.fxEdit1[static_cast<std::size_t>(effectSlot())].load(), 127);
        case Control::FxEdit2: return ratio(s.fxEdit2[static_cast<std::size_t>(effectSlot())].load(), 127);
        default: break;
    }
    if (control == Control::Level && accentSelection >= 0)
        return ratio((accentSelection == 14 ? s.drumAccentLevel : s.synthAccentLevel).load(), 127);
    if (control == Control::Value)
    {
        if (globalMode)
        {
            switch (globalItem)
            {
                case 0: return ratio(s.metronomeMode.load(), 5);
                // The offset moves -50 to 50 up to 0 to 100, so a tuning of 25 shows as 0.75.
                case 1: return ratio(s.masterTune.load() + 50, 100);
                case 2: return s.protect.load() ? 1.0f : 0.0f;
                default: return s.arpReverse.load() ? 1.0f : 0.0f;
            }
        }
        if (mode() == ui::ModeMidi)
        {
            switch (midiItem)
            {
                case 0: return ratio(s.midiClockMode.load(), 2);
                case 1:
                    // Channels count from 1, so 1 is taken off first: channel 16 gives 15 / 15.
                    return ratio((drumSelected() ? s.midiDrumChannel.load()
                                                 : s.midiSynthChannel[static_cast<std::size_t>(part - 9)].load())
                                     - 1,
                                 15);
                case 2: return s.midiNoteEnabled.load() ? 1.0f : 0.0f;
                case 3: return s.midiProgramEnabled.load() ? 1.0f : 0.0f;
                case 4: return s.midiControlEnabled.load() ? 1.0f : 0.0f;
                case 5: return s.midiExclusiveEnabled.load() ? 1.0f : 0.0f;
                default: return ratio(s.midiBendRange.load() + 12, 24);
            }
        }
        if (soloHeld && ! s.songMode.load())
            return ratio(s.transpose.load() + 24, 48);
        if (s.songMode.load())
        {
            const int count = processor.currentSongPositionCount();
            // With one position or none there is nothing to choose between, so the dial rests at
            // 0.
            return count <= 1 ? 0.0f : ratio(processor.status.songPosition.load(), count - 1);
        }
        if (keyboard && synthSelected())
            return ratio(processor.arpScale(), 30);
        if (stepEdit && synthSelected())
        {
            const auto cell = processor.stepCell(part, cursorStep());
            // Subtracting the minimum gate of 25 makes the shortest gate show as 0 and 12800 as 1.
            return secondValue ? ratio(cell.gate - 25, 12775) : ratio(cell.note, 127);
        }
        // A negative motion value has no place on the dial and shows as 0.
        if (motionEdit != 0)
            return ratio(std::max(processor.patternMotionValue(motionTarget(), motionLane(), cursorStep()), 0), 127);
    }
    // Keys are answered here as well as knobs: switches give 0 or 1, and selectors their place in
    // the list, so type 2 of 0 to 4 gives 0.5.
    if (drumSelected() && accentSelection < 0)
    {
        switch (control)
        {
            case Control::Pan: return (s.pan[p].load() + 1.0f) / 2.0f;
            case Control::EgTime: return ratio(s.drumEgTime[p].load(), 127);
            case Control::ModSpeed: return ratio(s.drumModSpeed[p].load(), 127);
            case Control::ModDepth: return ratio(s.drumModDepth[p].load() + 63, 126);
            case Control::AmpEg: return s.drumAmpEg[p].load() != 0 ? 1.0f : 0.0f;
            case Control::Roll: return processor.drumRollEnabled(part) ? 1.0f : 0.0f;
            case Control::BpmSync: return s.drumModBpmSync[p].load() ? 1.0f : 0.0f;
            case Control::ModType: return ratio(s.drumModType[p].load(), 4);
            case Control::ModDest: return ratio(s.drumModDest[p].load(), 2);
            default: break;
        }
    }
    const auto mapping = synthParameter(control);
    if (synthSelected() && mapping.mapped)
    {
        const auto parameter = static_cast<synth::Parameter>(mapping.parameter);
        // Uses the same mode-dependent limits as setValue; with others the knob would jump after
        // being set.
        const auto range = synth::bounds(parameter, processor.synthParts.get(part - 9, synth::Parameter::Mode));
        return ratio(processor.synthParts.get(part - 9, parameter) - range.min, range.max - range.min);
    }
    return fallback.value(control, index);
}

// The first rule that matches decides, so the order matters: fixed answers, step keys by mode,
// accent limits, effect and write controls, then the part section. What remains is the prototype's
// decision.
template <typename Processor>
bool IntegratedModel<Processor>::available(Control control, int index) const
{
    switch (control)
    {
        case Control::TempoLock:
        case Control::AutoBpmScan:
        case Control::Song:
        case Control::Global:
        case Control::Midi:
        case Control::Mute:
        case Control::Solo:
        case Control::PatternSet:
        case Control::Keyboard:
        case Control::MotionSeq:
        case Control::DrumAccent:
        case Control::SynthAccent: return true;
        case Control::Rec:
        {
            // mode() already ranks the modes, so REC is offered in the pattern, part edit and step
            // edit modes, and there only without an accent selected.
            const int shown = mode();
            return shown != ui::ModeGlobal && shown != ui::ModeMidi && shown != ui::ModeSong && accentSelection < 0;
        }
        case Control::StepEdit: return synthSelected() && accentSelection < 0;
        case Control::Ribbon:
        case Control::Motion: return accentSelection < 0;
        case Control::Arpeggiator: return accentSelection < 0 && synthSelected();
        default: break;
    }
    // In song and MIDI mode the step keys have no steps to edit, but with the keyboard on they
    // remain available for playing.
    if (control == Control::StepKey && (processor.settings.songMode.load() || mode() == ui::ModeMidi) && ! keyboard)
        return false;
    if (accentSelection >= 0)
    {
        // An accent row has a level and sixteen steps, so these stay usable while the dial and the
        // other part controls are refused.
        if (control == Control::Level || control == Control::StepKey)
            return control == Control::Level || (index >= 0 && index < 16);
        if (control == Control::Value || ui::isPartSectionControl(control))
            return false;
    }
    // Placed after the accent test, so a control that counts as part of the part section has
    // already been refused when an accent is selected.
    switch (control)
    {
        case Control::AudioInLevel:
        case Control::AudioInThru:
        case Control::EffectType:
        case Control::FxEdit1:
        case Control::FxEdit2:
        case Control::FxChain:
        case Control::EditSelect:
        case Control::FxSelect:
        case Control::FxSend:
        case Control::Write: return true;
        default: break;
    }
    if (drumSelected() && accentSelection < 0)
    {
        switch (control)
        {
            case Control::Pan:
            case Control::EgTime:
            case Control::AmpEg:
            case Control::Roll:
            case Control::ModSpeed:
            case Control::ModDepth:
            case Control::ModType:
            case Control::BpmSync:
            case Control::ModDest: return true;
            default: break;
        }
    }
    // For synth parts the control map decides, so a newly mapped control becomes available without
    // a change here.
    if (synthSelected() && synthParameter(control).mapped)
        return true;
    return fallback.available(control, index);
}
} // namespace kiv::integration
