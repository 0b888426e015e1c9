#pragma once

#include "dsp/TempoScanCommand.h"
#include "integration/SynthControlMap.h"
#include "plugin/PanelPatternView.h"
#include "seq/Scales.h"
#include "song/Event.h"
#include "synth/Parameter.h"
#include "ui/PrototypeModel.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace kiv::integration
{
// The panel model that plays the real processor: it keeps the panel's
// operating state (mode, held modifiers, accent and step selection) and turns
// keys and knobs into the processor's settings and editing operations. Runs on
// the message thread; the audio thread sees the results through the
// processor's atomics, rings and published copies. Controls it does not handle
// go to the embedded prototype model.
template <typename Processor>
class IntegratedModel : public ui::Model
{
public:
    using Control = ui::Control;

    explicit IntegratedModel(Processor& p)
        : processor(p),
          fallback(p),
          cachedLength(p.settings.patternLength.load()),
          overflowsAcknowledged(p.status.recordQueueOverflow.load())
    {
        heldKeyParts.fill(-1);
    }

    ui::Snapshot snapshot() const override;
    bool available(Control control, int index) const override;
    float value(Control control, int index) const override;
    void press(Control control, int index, bool down) override;
    void setValue(Control control, int index, float value) override;
    void loadWavs() override { fallback.loadWavs(); }
    ui::KnobScale knobScale(Control control, int index) const override;

    // Moves step recording to the next step, or ends it after the last.
    void advanceStepRecording();

    int mode() const
    {
        if (globalMode)
            return ui::ModeGlobal;
        if (processor.settings.songMode.load())
            return ui::ModeSong;
        if (midiMode)
            return ui::ModeMidi;
        if (stepEdit)
            return ui::ModeStepEdit;
        return partEdit ? ui::ModePartEdit : ui::ModePattern;
    }

    // Operating state, for the panel's accessibility texts and for tests.
    ui::PrototypeModel<Processor>& prototype() { return fallback; }
    int accent() const { return accentSelection; }
    int cursor() const { return stepCursor; }
    bool stepRecordingOn() const { return stepRecording; }
    int globalItemShown() const { return globalItem; }
    int midiItemShown() const { return midiItem; }
    int patternSet() const { return patternSetIndex; }
    int motionEditMode() const { return motionEdit; }
    bool keyboardOn() const { return keyboard; }
    bool secondValueShown() const { return secondValue; }
    // PLAY presses refused for want of an audio device since the last call;
    // the editor tells the user once for each.
    int takeNoAudioOutputNotices()
    {
        const int n = noAudioOutputNotices;
        noAudioOutputNotices = 0;
        return n;
    }

private:
    int selectedPart() const { return std::clamp(processor.settings.selectedPart.load(), 0, 13); }
    bool drumSelected() const { return selectedPart() < 9; }
    bool synthSelected() const { return selectedPart() >= 9; }
    int cursorStep() const { return std::clamp(processor.settings.page.load() * 16 + stepCursor, 0, 127); }
    int effectSlot() const { return std::clamp(processor.settings.selectedEffect.load(), 0, 2); }
    bool transportRunning() const
    {
        const auto& st = processor.status;
        return st.hostSynced.load() ? st.hostPlaying.load() : st.running.load();
    }
    bool post(dsp::TempoScanCommand command)
    {
        tempoBusy = ! processor.tempoScanCommands.push(static_cast<std::uint8_t>(command));
        return ! tempoBusy;
    }
    void clearRecordFlags()
    {
        auto& st = processor.status;
        st.recordArmed = false;
        st.recording = false;
        st.recordStartRequest = false;
        st.countInPending = false;
    }
    void motionOff()
    {
        motionEdit = 0;
        processor.settings.motionRecordPart = -1;
    }
    // Motion target and lane that the dial edits in motion edit.
    int motionTarget() const { return motionEdit == 2 ? 16 + effectSlot() : selectedPart(); }
    int motionLane() const
    {
        if (motionEdit == 2)
            return secondValue ? 2 : 1;
        if (synthSelected())
            return secondValue ? 11 : 13;
        return secondValue ? 36 : 37;
    }
    int keyNote(int part, int index) const { return std::clamp(processor.arpCenterNote(part) + index - 8, 0, 127); }
    void playKeyNote(int index, int part, int note)
    {
        heldKeyParts[static_cast<std::size_t>(index)] = part;
        processor.requestPanelTrigger(part, note);
    }
    void stepSynthParameter(Control control);
    void pressDrumSection(Control control);
    bool pressStepKey(int index);

    Processor& processor;
    ui::PrototypeModel<Processor> fallback;
    int cachedLength;
    bool shiftHeld = false;
    int accentSelection = -1;
    int patternSetIndex = 0;
    int stepCursor = 0;
    bool secondValue = false;
    int motionEdit = 0;
    bool stepEdit = false;
    std::array<int, 16> heldKeyParts {};
    bool keyboard = false;
    bool muteHeld = false;
    bool soloHeld = false;
    bool patternSetHeld = false;
    bool partEdit = false;
    bool midiMode = false;
    bool globalMode = false;
    bool tempoBusy = false;
    bool stepRecording = false;
    bool protectedShown = false;
    bool noTie = false;
    int lastStepKey = -1;
    int globalItem = 0;
    int midiItem = 0;
    bool ribbonTouched = false;
    bool noAudioOutput = false; // the last PLAY found no audio device
    int noAudioOutputNotices = 0;
    // Recording losses counted before the last REC press (or before the model
    // existed): "REC QUEUE FULL" shows only for newer ones, so one overflow
    // does not hide the mode title for the rest of the session.
    int overflowsAcknowledged = 0;
};

template <typename Processor>
void IntegratedModel<Processor>::advanceStepRecording()
{
    const auto layout = processor.panelPatternView({});
    const int s = cursorStep() + 1;
    if (s < layout.pages * layout.lastStep)
    {
        processor.settings.page = s / 16;
        stepCursor = s % 16;
    }
    else
    {
        stepRecording = false;
        processor.status.recordArmed = false;
    }
}
} // namespace kiv::integration

#include "integration/IntegratedModelKeys.h"
#include "integration/IntegratedModelKnobs.h"
#include "integration/IntegratedModelKnobScale.h"
#include "integration/IntegratedSnapshot.h"
