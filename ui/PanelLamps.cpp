/*
 * Works out whether one panel item is lit, from the snapshot and the panel's own latches. The
 * tests run from strongest to weakest and the first that applies returns, so their order is part
 * of the result.
 */
#include "ui/PanelLamps.h"

namespace kiv::ui
{
namespace
{
bool isModeKey(Control c) { return toInt(c) >= toInt(Control::Pattern) && toInt(c) <= toInt(Control::Midi); }
} // namespace

bool isItemLit(const HardwarePanel::Item& item, const Snapshot& snap, const LampContext& context)
{
    const Control c = item.control;
    // Modes count from 1 in the enum order that starts at Pattern, so Pattern lights at mode 1 and
    // the control after it at mode 2. Reordering those Control values would light the wrong key.
    if (isModeKey(c) && snap.mode != ModeNone)
        return snap.mode == toInt(c) - toInt(Control::Pattern) + 1;

    const int lamp = snap.lamp(c);
    // An explicit value settles the matter even when it means dark; the rules below see
    // LampDefault alone.
    if (lamp != LampDefault)
        return lampValueLit(lamp, context.blinkOn);

    switch (c)
    {
        case Control::Pattern:
        case Control::PartEdit:
        case Control::StepEdit:
        case Control::Song:
        case Control::Global:
        case Control::Midi: return snap.title.startsWith(item.label);
        case Control::TempoLock: return snap.tempoLock;
        case Control::AutoBpmScan: return snap.bpmScanning || ((snap.bpmFound || snap.bpmFailed) && context.blinkOn);
        case Control::Rec: return snap.recording;
        case Control::PlayPause: return snap.playing || (snap.recordWaiting && context.blinkOn);
        case Control::Mute: return snap.muteHeld || context.muteLatched;
        case Control::Solo: return snap.soloHeld || context.soloLatched;
        case Control::Shift: return snap.shift || context.shiftKeyDown;
        case Control::PatternSet: return context.patternSetLatched;
        case Control::Keyboard: return snap.keyboard;
        case Control::DrumPart:
        case Control::DrumAccent:
        case Control::SynthAccent: return snap.part == item.index;
        // Synth keys carry index 0 to 4 but stand for parts 9 to 13, so index 2 lights for part
        // 11.
        case Control::SynthPart: return snap.part == item.index + 9;
        case Control::StepKey:
            return item.index >= 0 && item.index < 16 && snap.steps[static_cast<std::size_t>(item.index)];
        default: return false;
    }
}
} // namespace kiv::ui
