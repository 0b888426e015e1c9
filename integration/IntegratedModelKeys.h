/*
 * Turns a press or release of a panel control into changes of the processor's settings, calls for
 * notes and edits, and the model's own modes. A press runs through several stages in order: held
 * modifiers, mode and transport keys, editing keys, then sound parameters and pages. Returning
 * ends the handling, while breaking out of a switch hands the press to the next stage and at last
 * to the embedded prototype. Modifier flags set by earlier presses change what later ones do, so
 * the order of the stages is also the order of priority.
 */
#pragma once

// Key presses and releases of the integrated panel model; included by IntegratedModel.h.

namespace kiv::integration
{
template <typename Processor>
void IntegratedModel<Processor>::press(Control control, int index, bool down)
{
    using dsp::TempoScanCommand;
    auto& s = processor.settings;
    auto& st = processor.status;
    const int part = selectedPart();

    // An accent selection leaves only LEVEL of the part section working.
    if (accentSelection >= 0 && ui::isPartSectionControl(control) && control != Control::Level)
        return;

    // Held modifiers and releases.
    switch (control)
    {
        case Control::Mute:
            // While step recording, MUTE enters a rest or a tie and does not act as a modifier.
            // The cursor moves on only when the processor accepts the entry; a refusal sets noTie
            // and leaves the step waiting.
            if (stepRecording)
            {
                if (down && synthSelected())
                {
                    const bool entered = processor.recordStepRestOrTie(part, cursorStep(), lastStepKey >= 0);
                    noTie = ! entered;
                    if (entered)
                        advanceStepRecording();
                }
                return;
            }
            muteHeld = down;
            return;
        case Control::Solo: soloHeld = down; return;
        case Control::PatternSet: patternSetHeld = down; return;
        case Control::Ribbon:
            ribbonTouched = down;
            s.arpRibbonTouched = down;
            return;
        case Control::Shift:
            shiftHeld = down;
            if (! down)
            {
                fallback.clearShift();
                return;
            }
            fallback.press(control, index, true);
            return;
        default: break;
    }
    if (! down)
    {
        if (control == Control::StepKey && index >= 0 && index < 16)
        {
            // Holds the part the key was pressed for, so the release reaches that voice even if
            // another part has been selected since; -1 means the key has no note to release.
            // During live recording the release is queued as well, as the note's start was.
            auto& held = heldKeyParts[static_cast<std::size_t>(index)];
            if (stepRecording)
                lastStepKey = -1;
            else if (held >= 9 && held <= 13)
            {
                processor.requestPanelRelease(held);
                if (st.recording.load())
                    processor.queueLivePatternRelease(held);
                held = -1;
            }
        }
        return;
    }

    switch (control)
    {
        case Control::Global:
            post(TempoScanCommand::Reset);
            // mode() returns the first flag that is set, with global and song ahead of the rest.
            // Clearing the others here keeps a former mode from coming back when this one is left.
            s.songMode = false;
            globalMode = true;
            stepEdit = partEdit = midiMode = false;
            motionOff();
            accentSelection = -1;
            stepRecording = false;
            clearRecordFlags();
            return;
        case Control::Up:
        case Control::Down:
        {
            const int delta = control == Control::Up ? -1 : 1;
            if (globalMode)
            {
                globalItem = std::clamp(globalItem + delta, 0, 3);
                return;
            }
            // mode() is asked instead of midiMode, because song mode hides the MIDI page even
            // while that flag is set.
            if (mode() == ui::ModeMidi)
            {
                midiItem = std::clamp(midiItem + delta, 0, 6);
                return;
            }
            break;
        }
        case Control::TempoLock:
            // The flag flips only when the command got into the queue; with a full queue, the flag
            // and the audio thread would otherwise disagree.
            if (post(TempoScanCommand::TempoLock))
                st.tempoLock = ! st.tempoLock.load();
            return;
        case Control::AutoBpmScan: post(TempoScanCommand::AutoBpmScan); return;
        case Control::Song:
            post(TempoScanCommand::Reset);
            s.songMode = true;
            stepEdit = partEdit = midiMode = globalMode = false;
            motionOff();
            accentSelection = -1;
            stepRecording = false;
            clearRecordFlags();
            return;
        case Control::Midi:
            post(TempoScanCommand::Reset);
            s.songMode = false;
            stepEdit = partEdit = false;
            midiMode = true;
            globalMode = false;
            motionOff();
            accentSelection = -1;
            return;
        case Control::Rec:
            protectedShown = false;
            overflowsAcknowledged = st.recordQueueOverflow.load();
            // REC first ends a recording that is under way. Otherwise, with the transport stopped,
            // step edit plus keyboard on a synth part starts step recording, and other states
            // toggle the armed flag for PLAY to pick up. With the transport running, recording
            // starts at once.
            if (stepRecording)
            {
                stepRecording = false;
                st.recordArmed = false;
            }
            else if (st.recording.load())
                st.recording = false;
            else if (stepEdit && keyboard && synthSelected() && ! transportRunning())
            {
                stepRecording = true;
                st.recordArmed = true;
            }
            else if (! transportRunning())
                st.recordArmed = ! st.recordArmed.load();
            else
                st.recording = true;
            return;
        case Control::Stop:
            stepRecording = false;
            clearRecordFlags();
            st.running = false;
            return;
        case Control::PlayPause:
            // Without an audio device nothing would sound: say so instead of lighting PLAY.
            if (! transportRunning() && processor.audioOutputMissing())
            {
                noAudioOutput = true;
                ++noAudioOutputNotices;
                return;
            }
            noAudioOutput = false;
            if (st.recordArmed.load())
            {
                // Step recording sets recordArmed too, so PLAY is ignored here instead of turning
                // it into a live recording.
                if (stepRecording)
                    return;
                st.recordArmed = false;
                const int metronome = s.metronomeMode.load();
                if (metronome == 2 || metronome == 3)
                    st.recordStartRequest = true;
                else
                {
                    // Set before running, so the audio thread cannot see the transport start
                    // without the recording.
                    st.recording = true;
                    st.running = true;
                }
                return;
            }
            break;
        case Control::Pattern:
        case Control::PartEdit:
            post(TempoScanCommand::Reset);
            s.songMode = false;
            midiMode = globalMode = false;
            stepEdit = false;
            partEdit = control == Control::PartEdit;
            break;
        default: break;
    }

    if (control == Control::Up || control == Control::Down || control == Control::Tap)
        post(TempoScanCommand::Reset);

    switch (control)
    {
        case Control::PageLeft:
        case Control::PageRight:
            if (s.songMode.load())
            {
                // An empty song counts as one position, so the upper bound does not fall below 0
                // and the clamp stays valid.
                const int last = std::max(processor.currentSongPositionCount(), 1) - 1;
                const int delta = control == Control::PageLeft ? -1 : 1;
                st.songPosition = std::clamp(st.songPosition.load() + delta, 0, last);
                return;
            }
            break;
        case Control::StepEdit:
            post(TempoScanCommand::Reset);
            stepEdit = ! stepEdit;
            partEdit = false;
            if (stepEdit)
            {
                // Step edit uses the step keys to choose the cursor, so it starts with the
                // keyboard off. Pressing KEYBOARD afterwards leaves step edit on, and that pair is
                // what REC needs for step recording.
                keyboard = false;
                motionOff();
            }
            s.songMode = false;
            midiMode = globalMode = false;
            return;
        case Control::Keyboard:
            keyboard = ! keyboard;
            if (keyboard)
                motionOff();
            return;
        case Control::Motion:
        case Control::MotionSeq:
        {
            const int wanted = control == Control::Motion ? 1 : 2;
            if (motionEdit == wanted)
                motionOff();
            else
            {
                motionEdit = wanted;
                keyboard = false;
                stepEdit = false;
                // motionTarget() reads motionEdit, so this comes after the assignment: in mode 2
                // with effect slot 1 selected it gives 17, in mode 1 the selected part.
                s.motionRecordPart = motionTarget();
            }
            return;
        }
        case Control::Up:
        case Control::Down:
            if (stepEdit || motionEdit != 0)
            {
                secondValue = control == Control::Down;
                return;
            }
            break;
        case Control::Reset: processor.resetRequest = true; return;
        case Control::DrumPart:
        case Control::SynthPart:
        {
            const bool drum = control == Control::DrumPart;
            if (index < 0 || index >= (drum ? 9 : 5))
                return;
            const int p = drum ? index : index + 9;
            // The new part is used directly, because selectedPart still holds the old one until
            // the prototype handles the press at the end.
            if (motionEdit == 1)
                s.motionRecordPart = p;
            if (muteHeld)
            {
                processor.setPartMuted(p, ! s.mute[static_cast<std::size_t>(p)].load());
                return;
            }
            if (soloHeld)
            {
                processor.setPartSoloed(p, ! s.solo[static_cast<std::size_t>(p)].load());
                return;
            }
            // While recording, a drum key also plays and records its part, drum 0 as note 36, and
            // then selects it. Holding SHIFT selects without a hit.
            if (drum && st.recording.load() && ! shiftHeld)
            {
                processor.requestPanelTrigger(index, index + 36);
                processor.queueLivePatternNote(index, index + 36);
            }
            accentSelection = -1;
            break;
        }
        case Control::DrumAccent:
            // SHIFT switches the selected drum's accent on or off. Otherwise the key selects
            // accent track 14, numbered after the parts 0 to 13 so that toggleStep can take
            // either.
            if (shiftHeld && drumSelected())
            {
                auto& enabled = s.drumAccentEnabled[static_cast<std::size_t>(part)];
                const bool on = ! enabled.load();
                enabled = on;
                processor.recordUiAction(part, 4002, on ? 1.0f : 0.0f);
            }
            else
                accentSelection = 14;
            return;
        case Control::SynthAccent: accentSelection = 15; return;
        case Control::StepKey:
            if (pressStepKey(index))
                return;
            break;
        case Control::AudioInThru:
        {
            const bool on = ! s.audioInThru.load();
            s.audioInThru = on;
            processor.recordUiAction(-1, 2004, on ? 1.0f : 0.0f);
            return;
        }
        case Control::FxChain:
        {
            // Reads the two links as a two-bit number and counts up: none, 1-2, 2-3, both, none.
            // With only chain12 set, 1 + 1 = 2 leaves only chain23.
            const int state = ((s.chain12.load() ? 1 : 0) + (s.chain23.load() ? 2 : 0) + 1) % 4;
            s.chain12 = (state & 1) != 0;
            s.chain23 = (state & 2) != 0;
            processor.recordUiAction(-1, 1034, static_cast<float>(state));
            return;
        }
        case Control::EditSelect: s.selectedEffect = (effectSlot() + 1) % 3; return;
        default: break;
    }

    switch (control)
    {
        case Control::AmpEg:
        case Control::Roll:
        case Control::ModType:
        case Control::BpmSync:
        case Control::ModDest:
        case Control::FilterType:
            if (drumSelected() && accentSelection < 0 && control != Control::FilterType)
            {
                pressDrumSection(control);
                return;
            }
            if (synthSelected() && control != Control::Roll)
            {
                stepSynthParameter(control);
                return;
            }
            break;
        case Control::FxSelect:
        case Control::FxSend:
        {
            if (accentSelection >= 0)
                return;
            const auto p = static_cast<std::size_t>(part);
            const bool drum = drumSelected();
            if (control == Control::FxSelect)
            {
                // Clamped before the step, so a stored value out of range still leads to a valid
                // one: 7 counts as 2 and wraps to 0.
                const int v = (std::clamp(s.select[p].load(), 0, 2) + 1) % 3;
                s.select[p] = v;
                processor.recordUiAction(part, drum ? 1043 : 1020, static_cast<float>(v));
            }
            else if (shiftHeld)
                s.bus[p] = s.bus[p].load() != 0 ? 0 : 1;
            else
            {
                const bool on = ! s.send[p].load();
                s.send[p] = on;
                processor.recordUiAction(part, drum ? 1042 : 1019, on ? 127.0f : 0.0f);
            }
            return;
        }
        case Control::Write:
            if (globalMode)
            {
                // In global mode WRITE copies three live settings into their global counterparts.
                // Elsewhere it writes the pattern, and a refusal raises protectedShown until REC
                // or a successful WRITE clears it.
                s.globalMasterTune = s.masterTune.load();
                s.globalProtect = s.protect.load();
                s.globalArpReverse = s.arpReverse.load();
            }
            else
                protectedShown = ! processor.writePattern();
            return;
        case Control::PageLeft:
        case Control::PageRight:
        {
            const int delta = control == Control::PageLeft ? -1 : 1;
            if (soloHeld)
            {
                s.transpose = std::clamp(s.transpose.load() + 12 * delta, -24, 24);
                return;
            }
            if (patternSetHeld)
            {
                patternSetIndex = std::clamp(patternSetIndex + delta, 0, 7);
                return;
            }
            if (shiftHeld)
            {
                processor.selectPattern(std::clamp(s.currentPattern.load() + delta, 0, 255));
                return;
            }
            break;
        }
        default: break;
    }

    // The rest is the prototype's: pages, screens, transport, tap, part selection.
    const int tempoBefore = s.bpm.load();
    fallback.press(control, index, true);
    if (control == Control::Tap)
    {
        const int tempo = s.bpm.load();
        // A tap that leaves the tempo as it was records nothing. In song mode a new tempo is
        // recorded, but the pattern's own tempo is left alone.
        if (tempo != tempoBefore)
        {
            processor.recordUiTempo(static_cast<float>(tempo));
            if (! s.songMode.load())
                processor.setPatternTempo(tempo);
        }
    }
    else if (control == Control::PageRight)
    {
        // The prototype has already moved the page. Page index 2 needs (2 + 1) * 16 = 48 steps, so
        // a pattern of 32 grows to 48; a longer one is not cut.
        const int needed = (std::clamp(s.page.load(), 0, 7) + 1) * 16;
        if (s.patternLength.load() < needed)
            processor.setPatternLength(needed);
    }
}

// Step keys; false when the press goes on to the prototype.
template <typename Processor>
bool IntegratedModel<Processor>::pressStepKey(int index)
{
    if (index < 0 || index > 15)
        return true;
    auto& s = processor.settings;
    const int part = selectedPart();
    const bool synthKeys = synthSelected() && accentSelection < 0;
    if (soloHeld && ! s.songMode.load())
    {
        // Key index 3 means no transposition: index 0 gives -3 and index 15 gives +12.
        s.transpose = index - 3;
        return true;
    }
    if (patternSetHeld)
    {
        if (shiftHeld)
            processor.assignPatternSet(patternSetIndex, index, s.currentPattern.load());
        else
            processor.selectPatternSet(patternSetIndex, index);
        return true;
    }
    if (stepRecording && synthSelected())
    {
        // keyNote() puts index 8 on the part's centre note: with a centre of 60, index 0 is 52 and
        // index 15 is 67. A refused entry keeps the cursor where it is.
        const bool entered = processor.recordStepEntry(part, cursorStep(), keyNote(part, index));
        noTie = ! entered;
        lastStepKey = index;
        if (entered)
            advanceStepRecording();
        return true;
    }
    // Tested before step edit, so the keys go on playing notes into a running recording while step
    // edit is on.
    if (processor.status.recording.load() && keyboard && synthKeys)
    {
        const int note = keyNote(part, index);
        playKeyNote(index, part, note);
        processor.queueLivePatternNote(part, note);
        return true;
    }
    if (stepEdit || motionEdit != 0)
    {
        stepCursor = index;
        return true;
    }
    if (keyboard && synthKeys)
    {
        const int note = keyNote(part, index);
        playKeyNote(index, part, note);
        processor.recordUiKeyboard(part, note);
        return true;
    }
    const int target = accentSelection >= 0 ? accentSelection : part;
    const int step = std::clamp(s.page.load(), 0, 7) * 16 + index;
    processor.toggleStep(target, step);
    // An accent step is reported from the state read back after the toggle, so the recorded value
    // matches what the pattern holds.
    if (accentSelection >= 0)
        processor.recordUiAction(accentSelection, accentSelection == 14 ? 4000 : 4001,
                                 processor.stepEnabled(target, step) != 0 ? 1.0f : 0.0f);
    return true;
}

// Reached from press() with a drum selected, so p is 0 to 8. A setting is stored first and then
// recorded, switches as 0 or 127 and choices as their index; ROLL is left to the processor.
template <typename Processor>
void IntegratedModel<Processor>::pressDrumSection(Control control)
{
    auto& s = processor.settings;
    const int part = selectedPart();
    const auto p = static_cast<std::size_t>(part);
    switch (control)
    {
        case Control::AmpEg:
        {
            const bool on = s.drumAmpEg[p].load() == 0;
            s.drumAmpEg[p] = on ? 1 : 0;
            processor.recordUiAction(part, 1040, on ? 127.0f : 0.0f);
            break;
        }
        case Control::Roll:
            if (shiftHeld)
                processor.cycleRollType();
            else
                processor.toggleDrumRoll(part);
            break;
        case Control::ModType:
        {
            const int v = (std::clamp(s.drumModType[p].load(), 0, 4) + 1) % 5;
            s.drumModType[p] = v;
            processor.recordUiAction(part, 1044, static_cast<float>(v));
            break;
        }
        case Control::BpmSync:
        {
            const bool on = ! s.drumModBpmSync[p].load();
            s.drumModBpmSync[p] = on;
            processor.recordUiAction(part, 1048, on ? 127.0f : 0.0f);
            break;
        }
        case Control::ModDest:
        {
            const int v = (std::clamp(s.drumModDest[p].load(), 0, 2) + 1) % 3;
            s.drumModDest[p] = v;
            processor.recordUiAction(part, 1047, static_cast<float>(v));
            break;
        }
        default: break;
    }
}

// Moves a synth parameter to its next value and wraps from the maximum to the minimum. The bounds
// are asked for with the voice's current Mode on every press, and a value above the maximum also
// goes to the minimum. The voice number is the part minus 9, so part 11 is voice 2.
template <typename Processor>
void IntegratedModel<Processor>::stepSynthParameter(Control control)
{
    const auto mapping = synthParameter(control);
    const int part = selectedPart();
    const int voice = part - 9;
    const auto parameter = static_cast<synth::Parameter>(mapping.parameter);
    const int synthMode = processor.synthParts.get(voice, synth::Parameter::Mode);
    const auto range = synth::bounds(parameter, synthMode);
    const int v = processor.synthParts.get(voice, parameter);
    const int next = v < range.max ? v + 1 : range.min;
    processor.setSynthParameter(part, mapping.parameter, next);
    processor.recordUiAction(part, mapping.parameter, static_cast<float>(next));
}
} // namespace kiv::integration
