// Recording requests from the panel (message thread): live notes and knob
// moves queued for the block, and the song events of an armed pass.
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <cmath>

bool KIVStudioProcessor::queueLivePatternNote(int part, int note)
{
    if (note < 0 || note > 127 || part < 0 || part >= kiv::core::kParts || ! status.recording.load())
        return false;
    if (! instrument.liveNotes.push({ part, note, false }))
    {
        kiv::core::saturatingIncrement(status.recordQueueOverflow);
        return false;
    }
    return true;
}

void KIVStudioProcessor::recordUiKnob(int part, int parameter, float value)
{
    // While a song pass records, a knob move becomes a song event; a synth
    // part's own parameters are told apart from the MIDI parameter numbers.
    if (settings.songMode.load() && instrument.songCapture.isArmed())
    {
        const bool synthParameter = part > kiv::seq::kLastDrumPart && parameter < 21;
        captureSongEvent(kiv::song::EventType::Knob, part, synthParameter ? parameter + 3000 : parameter, value);
        return;
    }

    // Otherwise, while recording, it becomes pattern motion.
    if (! status.recording.load() || ! std::isfinite(value))
        return;

    int target = part;
    int motionParameter = parameter;
    if (part == kiv::seq::kDrumAccentPart || part == kiv::seq::kSynthAccentPart)
        motionParameter = 0;
    else if (part >= 0 && part < kiv::core::kDrumParts && parameter >= 1000)
        motionParameter = parameter - 1000;
    else if (part < 0)
    {
        switch (parameter)
        {
            case 1023:
                target = 16;
                motionParameter = 1;
                break;
            case 1024:
                target = 16;
                motionParameter = 2;
                break;
            case 1027:
                target = 17;
                motionParameter = 1;
                break;
            case 1028:
                target = 17;
                motionParameter = 2;
                break;
            case 1031:
                target = 18;
                motionParameter = 1;
                break;
            case 1032:
                target = 18;
                motionParameter = 2;
                break;
            default: return;
        }
    }

    if (target != settings.motionRecordPart.load() || motionParameter < 0 || motionParameter >= 128)
        return;
    const int v = std::clamp(static_cast<int>(std::lround(value)), 0, 127);
    if (! instrument.knobMoves.push({ target, motionParameter, v }))
        kiv::core::saturatingIncrement(status.recordQueueOverflow);
}

// Key presses, keyboard notes and tempo changes are recorded only into songs.
void KIVStudioProcessor::recordUiAction(int part, int parameter, float value)
{
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Key, part, parameter, value);
}

void KIVStudioProcessor::recordUiKeyboard(int part, int note)
{
    // The note number travels as the event's value; the parameter is unused and stays 0.
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Keyboard, part, 0, static_cast<float>(note));
}

void KIVStudioProcessor::recordUiTempo(float tempo)
{
    // A tempo change belongs to no part, hence -1.
    if (settings.songMode.load())
        captureSongEvent(kiv::song::EventType::Tempo, -1, 0, tempo);
}
