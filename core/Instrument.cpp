// Construction, preparation and release of the instrument's audio path, and
// the song-event capture that any thread may call.
#include "core/Instrument.h"

#include "song/Event.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{
namespace
{
// The scanner, metronome and synth voices need a usable rate even when a host
// reports a very low one.
double limitedRate(double rate)
{
    if (! std::isfinite(rate))
        return 44100.0;
    return std::max(rate, 8000.0);
}
} // namespace

Instrument::Instrument()
{
    fallbackTones.silence();
    resetHeldPatternNotes();
    songOutputs.resize(kSongOutputs);
    midiOut.prepare();
}

void Instrument::prepare(double newSampleRate)
{
    // A host may hand over a broken rate; everything below divides by it.
    if (! std::isfinite(newSampleRate) || newSampleRate <= 0.0)
        newSampleRate = 44100.0;
    const double limited = limitedRate(newSampleRate);

    sampleRate = newSampleRate;
    sampleClock = 0;
    // Stopped and silent: the panel's run state too, so the next start plays
    // from the first step instead of being taken for a sequencer still running.
    status.running = false;
    status.countInPending = false;
    runtime.wasRunning = false;
    runtime.wasRecording = false;
    resetHeldPatternNotes();
    status.hostSynced = false;
    status.hostPlaying = false;

    midiOut.prepare();
    runtime.clockApplied = false;
    masterClock = {};
    status.playingStep = -1;

    playback.stop();
    stopSongPlayer();
    blockAdapter.reset();
    arpeggiator.reset();

    tempoScanner.prepare(limited);
    metronome.prepare(limited);
    metronome.stop();
    countIn.clear();
    tempoScanCommands.discardAll();

    runtime.lastTempoPattern = settings.currentPattern.load();
    runtime.clearTransient();
    ramps.stopMotion();
    ramps.stopRecordedKnobs();
    fallbackTones.silence();

    drumEngine.prepare(sampleRate);
    for (auto& voice : synthVoices)
    {
        voice.reset();
        voice.setSampleRate(limited);
    }

    output.prepare(sampleRate);
    router.reset();
    router.setSampleRate(sampleRate);
    transportCursor = {};
}

void Instrument::release()
{
    playback.stop();
    stopSongPlayer();
    runtime.wasRunning = false;
    runtime.resumePending = false;
    runtime.songPlaying = false;
    fallbackTones.silence();
    silenceVoices();
    midiOut.notesOffPending = true;
    output.reset();
}

void Instrument::captureSongEvent(song::EventType type, int part, int parameter, float value)
{
    // An event the pass would refuse is left out here instead: a refused
    // capture counts as lost and would cost the whole pass.
    if (! songCapture.isArmed() || ! song::isEventPart(part) || ! std::isfinite(value))
        return;
    songCapture.push(songBeat.load(), type, part, parameter, value);
}
} // namespace kiv::core
