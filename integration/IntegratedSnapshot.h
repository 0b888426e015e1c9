/*
 * Builds everything the panel displays in one pass, starting from the fallback model's snapshot
 * and overwriting what the processor knows better. The title and the two text lines are written in
 * stages, and a later stage replaces an earlier one: pattern name, held keys, step or motion
 * editing, accent, global, song or MIDI mode, tempo scan, then warnings. Moving a block therefore
 * changes which message wins. The lamps come last, from the flags gathered on the way.
 */
#pragma once

// The display text, lamps and flags of the integrated panel model; included by
// IntegratedModel.h. Only reads: settings atomically, the current pattern in
// one read under the store lock.

namespace kiv::integration
{
namespace detail
{
// Pads with zeros but never cuts: padded(5, 2) is "05" and padded(123, 2) stays "123".
inline juce::String padded(int value, int digits) { return juce::String(value).paddedLeft('0', digits); }

inline const char* metronomeName(int mode)
{
    static constexpr const char* names[] = { "Off", "Rec0", "Rec1", "Rec2", "On", "On->3/4" };
    // The stored mode is the index, so the order of the names must not change. Values out of range
    // show the nearest end.
    return names[std::clamp(mode, 0, 5)];
}

inline const char* midiItemName(int item)
{
    static constexpr const char* names[] = { "MIDI CLOCK", "MIDI CHANNEL", "NOTE RX",   "PROGRAM RX",
                                             "CONTROL RX", "EXCLUSIVE RX", "BEND RANGE" };
    // The order must match the MIDI switch in snapshot() and the step table in knobScale().
    return names[std::clamp(item, 0, 6)];
}

inline int lamp(bool lit) { return lit ? ui::LampLit : ui::LampOff; }
} // namespace detail

template <typename Processor>
ui::Snapshot IntegratedModel<Processor>::snapshot() const
{
    using ui::Control;
    const auto& s = processor.settings;
    const auto& st = processor.status;
    ui::Snapshot snap = fallback.snapshot();
    const int part = selectedPart();
    // Parts 0 to 8 are drums and parts from 9 are synths; per-synth settings are indexed by part -
    // 9.
    const bool drum = part < 9;
    const bool songMode = s.songMode.load();
    const int page = std::clamp(s.page.load(), 0, 7);
    const int step = cursorStep();
    // Step editing shows only for synth parts; with a drum part selected the flag has no effect
    // here.
    const bool stepEditShown = stepEdit && ! drum;

    // Collects all pattern data the display needs into one request. Fields set to -1 do not apply
    // to the current display, and the matching results in view are read below only under the same
    // conditions.
    plugin::PanelPatternQuery query;
    query.part = stepEditShown ? part : -1;
    query.step = step;
    query.motionTarget = motionEdit != 0 ? motionTarget() : -1;
    query.motionLane = motionLane();
    query.flagsPart = accentSelection;
    query.page = page;
    query.rollPart = drum ? part : -1;
    const auto view = processor.panelPatternView(query);

    // Under host sync the host's transport decides, otherwise the instrument's own.
    snap.playing = st.hostSynced.load() ? st.hostPlaying.load() : st.running.load();
    snap.mode = mode();

    const int pattern = std::clamp(s.currentPattern.load(), 0, 255);
    // Each letter covers 64 patterns: pattern 70 gives 70 / 64 = 1, so 'B', and 70 % 64 + 1 = 7,
    // so "B.07" goes in front of the fallback's first line.
    snap.line1 = juce::String::charToString(static_cast<juce::juce_wchar>('A' + pattern / 64)) + "."
                 + detail::padded(pattern % 64 + 1, 2) + " " + snap.line1;

    snap.keyboard = keyboard;
    const bool armed = st.recordArmed.load();
    const bool countIn = st.countInPending.load();
    const bool recording = st.recording.load();
    // Counts as recording from the moment it is armed; recordWaiting tells the waiting stages
    // apart.
    snap.recording = stepRecording || armed || recording || countIn;
    snap.recordWaiting = armed || countIn;
    snap.tempoLock = st.tempoLock.load();
    const int scan = st.autoBpmState.load();
    snap.bpmScanning = scan == 1;
    snap.bpmFound = scan == 2;
    snap.bpmFailed = scan == 3;
    snap.muteHeld = muteHeld;
    snap.soloHeld = soloHeld;

    // Only one held function is shown: pattern set goes before solo, and solo before the
    // keyboard's arpeggio scale. In song mode solo does not show the transposition.
    if (patternSetHeld)
    {
        snap.line1 = "PATTERN SET " + juce::String(patternSetIndex + 1);
        snap.line2 = shiftHeld ? "SHIFT: ASSIGN" : "STEP: SELECT";
    }
    else if (soloHeld && ! songMode)
    {
        snap.line1 = "TRANSPOSE";
        snap.line2 = juce::String(s.transpose.load());
    }
    else if (keyboard && ! drum)
    {
        snap.line1 = "ARP SCALE";
        snap.line2 = seq::arpeggioScale(view.arpScale).name;
    }

    if (stepEditShown)
    {
        snap.title = "STEP EDIT";
        snap.line1 = secondValue ? "STEP GATE" : "STEP NOTE";
        snap.line2 = "STEP " + juce::String(step + 1) + ": " + juce::String(secondValue ? view.gate : view.note);
    }
    else if (motionEdit != 0)
    {
        snap.title = "MOTION EDIT";
        snap.line1 = motionEdit == 2 ? "FX MOTION" : "PART MOTION";
        snap.line2 = "STEP " + juce::String(step + 1) + ": " + juce::String(view.motionValue);
    }

    bool anyMuted = false;
    bool anySoloed = false;
    // Covers the 14 parts and also notes whether any is muted or soloed, for the Mute and Solo
    // lamps.
    for (std::size_t i = 0; i < 14; ++i)
    {
        snap.muted[i] = s.mute[i].load();
        snap.soloed[i] = s.solo[i].load();
        anyMuted |= snap.muted[i];
        anySoloed |= snap.soloed[i];
    }

    // Only the displayed part number and steps switch to the accent. The local part still holds
    // the selected part, which the lamps below go by.
    if (accentSelection >= 0)
    {
        snap.part = accentSelection;
        const bool drumAccent = accentSelection == 14;
        snap.line1 = drumAccent ? "DRUM ACCENT" : "SYNTH ACCENT";
        snap.line2 = juce::String((drumAccent ? s.drumAccentLevel : s.synthAccentLevel).load());
        snap.steps = view.flags;
    }

    // Global mode goes before song mode and song mode before MIDI mode. Whichever applies replaces
    // both lines, including an accent's.
    if (globalMode)
    {
        static constexpr const char* items[] = { "Metronom", "MstTune", "Protect", "ArpCntrl" };
        const int item = std::clamp(globalItem, 0, 3);
        snap.title = "GLOBAL";
        snap.line1 = items[item];
        if (item == 0)
            snap.line2 = detail::metronomeName(s.metronomeMode.load());
        else if (item == 1)
            snap.line2 = juce::String(s.masterTune.load());
        else if (item == 2)
            snap.line2 = s.protect.load() ? "On" : "Off";
        else
            snap.line2 = s.arpReverse.load() ? "Revers" : "Normal";
    }
    else if (songMode)
    {
        snap.title = "SONG";
        snap.line1 = "SONG POSITION";
        // Positions are stored from 0 and shown from 1, so position 0 reads "001".
        snap.line2 = detail::padded(st.songPosition.load() + 1, 3);
    }
    else if (midiMode)
    {
        snap.title = "MIDI";
        snap.line1 = detail::midiItemName(midiItem);
        switch (std::clamp(midiItem, 0, 6))
        {
            case 0:
            {
                const int clock = s.midiClockMode.load();
                snap.line2 = clock == 0 ? "INTERNAL" : clock == 1 ? "EXTERNAL" : "AUTO";
                break;
            }
            case 1:
                // All drum parts share one channel, while each synth part has its own.
                snap.line2 = juce::String(drum ? s.midiDrumChannel.load()
                                               : s.midiSynthChannel[static_cast<std::size_t>(part - 9)].load());
                break;
            case 2: snap.line2 = s.midiNoteEnabled.load() ? "ON" : "OFF"; break;
            case 3: snap.line2 = s.midiProgramEnabled.load() ? "ON" : "OFF"; break;
            case 4: snap.line2 = s.midiControlEnabled.load() ? "ON" : "OFF"; break;
            case 5: snap.line2 = s.midiExclusiveEnabled.load() ? "ON" : "OFF"; break;
            default: snap.line2 = juce::String(s.midiBendRange.load()); break;
        }
    }

    // A tempo scan takes over both lines but leaves the title of the current mode.
    if (scan != 0)
    {
        snap.line1 = "AutoBPM";
        if (scan == 1)
            snap.line2 = "SCANNING";
        else if (scan == 3)
            snap.line2 = juce::String(juce::CharPointer_UTF8("\xe2\x80\x94.-"));
        else
        {
            // The result is in tenths: 1285 shows as "128.5". The abs() keeps a minus sign out of
            // the decimal digit.
            const int tenths = st.autoBpmResult.load();
            snap.line2 = juce::String(tenths / 10) + "." + juce::String(std::abs(tenths % 10));
        }
    }

    // Warnings replace only the title. They are tested in rising priority, so when several hold,
    // the last one is shown.
    if (tempoBusy)
        snap.title = "TEMPO BUSY";
    if (protectedShown)
        snap.title = "PROTECTED";
    if (noTie)
        snap.title = "NO TIE";
    // Compares counters instead of using a flag, so an overflow after the last acknowledged one
    // raises the message again.
    if (st.recordQueueOverflow.load() > overflowsAcknowledged)
        snap.title = "REC QUEUE FULL";
    // Needs both the remembered flag and the processor's present state, so the title goes once an
    // output is there again.
    if (noAudioOutput && processor.audioOutputMissing())
        snap.title = "NO AUDIO OUTPUT";

    using detail::lamp;
    const auto p = static_cast<std::size_t>(part);
    snap.setLamp(Control::PlayPause, lamp(snap.playing));
    // Blinks while recording waits to start and stays lit once it runs or steps are being
    // recorded.
    snap.setLamp(Control::Rec, armed || countIn ? ui::LampBlink : lamp(recording || stepRecording));
    snap.setLamp(Control::Keyboard, lamp(keyboard));
    snap.setLamp(Control::Mute, muteHeld ? ui::LampBlink : lamp(anyMuted));
    snap.setLamp(Control::Solo, soloHeld ? ui::LampBlink : lamp(anySoloed));
    snap.setLamp(Control::PatternSet, lamp(patternSetHeld));
    snap.setLamp(Control::AudioInThru, lamp(s.audioInThru.load()));
    snap.setLamp(Control::TempoLock, lamp(snap.tempoLock));
    snap.setLamp(Control::FxChain, lamp(s.chain12.load() || s.chain23.load()));
    snap.setLamp(Control::Motion, lamp(motionEdit == 1));
    snap.setLamp(Control::MotionSeq, lamp(motionEdit == 2));
    snap.setLamp(Control::FxSend, lamp(s.send[p].load()));
    // Set for drum parts only; for a synth part these lamps keep what the fallback snapshot gave
    // them.
    if (drum)
    {
        snap.setLamp(Control::AmpEg, lamp(s.drumAmpEg[p].load() != 0));
        snap.setLamp(Control::Roll, view.roll ? ui::LampLit : ui::LampOff);
        snap.setLamp(Control::BpmSync, lamp(s.drumModBpmSync[p].load()));
    }
    const int slot = effectSlot();
    // Lights the lamp of the current effect slot and turns the other two off.
    for (int i = 0; i < 3; ++i)
        snap.lamps[static_cast<std::size_t>(ui::kEffectSlotLamp + i)] = lamp(i == slot);
    return snap;
}
} // namespace kiv::integration
