// Construction, preparation, release and destruction of the processor.
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <cmath>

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

juce::AudioProcessor::BusesProperties KIVStudioProcessor::declaredBuses()
{
    return BusesProperties()
        .withInput("Audio In", juce::AudioChannelSet::mono(), false)
        .withOutput("Main L/R", juce::AudioChannelSet::stereo(), true)
        .withOutput("Individual 3/4", juce::AudioChannelSet::stereo(), false);
}

KIVStudioProcessor::KIVStudioProcessor(Role role) : juce::AudioProcessor(declaredBuses())
{
    clearStepGrid();
    fallbackTones.silence();
    resetHeldPatternNotes();
    sampleRate = 44100.0;
    renderPart = -1;

    songOutputs.resize(kSongOutputs);
    store = std::make_unique<kiv::seq::Store>();
    seedDefaultGroove();

    {
        const std::lock_guard<std::mutex> lock(storeMutex);
        syncGridLocked();
        publishPatternStoreLocked();
    }
    // Publishing the songs takes the store lock itself (for the catalogue).
    publishSongs();
    hostParameters = registerHostParameters(*this);

    if (role == Role::Offline)
        return;
    kiv::plugin::SampleWorkers::MidiRollHooks hooks;
    hooks.context = this;
    hooks.pending = [](void* c) { return static_cast<KIVStudioProcessor*>(c)->hasPendingMidiRoll(); };
    hooks.apply = [](void* c) { static_cast<KIVStudioProcessor*>(c)->applyPendingMidiRoll(); };
    workers.start(hooks);
    updatePoller.startTimerHz(30);
}

KIVStudioProcessor::~KIVStudioProcessor()
{
    updatePoller.stopTimer();
    workers.stop();
}

void KIVStudioProcessor::prepareToPlay(double newSampleRate, int)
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

void KIVStudioProcessor::releaseResources()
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
