// Once per block, before the first sample: published copies, routing, voice
// updates, the clock's source, recording requests, the run state and the
// host-synced sequencer block.
#include "core/Block.h"
#include "core/SettingTable.h"

#include <algorithm>
#include <cmath>

namespace kiv::core
{

namespace
{
std::uint8_t clampChannel(int channel)
{
    return static_cast<std::uint8_t>(clampTo(declared::midiDrumChannel, channel));
}
} // namespace

void Instrument::beginBlock(Block& block)
{
    const auto& context = *block.context;
    block.inputChannels = context.inputChannels;

    // MIDI settings for this block.
    router.clockMode =
        static_cast<kiv::midi::ClockMode>(clampTo(declared::midiClockMode, settings.midiClockMode.load()));
    router.drumChannel = clampChannel(settings.midiDrumChannel.load());
    for (int s = 0; s < kSynthParts; ++s)
        router.synthChannel[static_cast<std::size_t>(s)] = clampChannel(settings.midiSynthChannel[s].load());
    router.noteEnabled = settings.midiNoteEnabled.load();
    router.programEnabled = settings.midiProgramEnabled.load();
    router.controlEnabled = settings.midiControlEnabled.load();
    router.exclusiveEnabled = settings.midiExclusiveEnabled.load();
    router.bendRange = clampTo(declared::midiBendRange, settings.midiBendRange.load());

    if (midiOut.notesOffPending)
    {
        emitMidiAllNotesOff(0);
        midiOut.notesOffPending = false;
    }
    // Mute and solo changed by the panel or the host since the last block.
    releaseNotesOfUnheardParts(0);

    playback.setTranspose(settings.transpose.load());

    // A new bank is recognised by its generation, and voices that still point
    // into the old one are cleared before anything renders.
    if (context.drumBank.generation != runtime.lastDrumBank)
    {
        drumEngine.reset();
        runtime.lastDrumBank = context.drumBank.generation;
    }
    block.drumBank = context.drumBank.value;
    if (context.pcmBank.generation != runtime.lastPcmBank)
    {
        for (auto& voice : synthVoices)
            voice.reset();
        runtime.lastPcmBank = context.pcmBank.generation;
    }
    block.pcmBank = context.pcmBank.value;
    blockPcmBank = block.pcmBank;

    block.store = context.store;
    // The published copy is never written, so pattern playback (and song
    // playback's) may keep what it found in the playing step from one sample
    // to the next.
    playback.holdStore(block.store);
    songPlayer.sequencer.holdStore(block.store);
    arpeggiator.setPart(std::clamp(settings.selectedPart.load(), 0, 13));
    arpeggiator.setPositions(settings.arpRibbonPosition.load(), settings.arpSliderPosition.load());
    arpeggiator.setRateControl(settings.arpReverse.load() ? 1 : 0);
    arpeggiator.setTouch(settings.arpRibbonTouched.load(), false);

    takeSongSnapshot(block);

    // The outputs the host has on; a part asking for an output that is off
    // plays in the main mix.
    block.individualPair = block.audio.pair(block.audio.individual);
    block.ownOpen = 0;
    for (int p = 0; p < kParts; ++p)
    {
        const int pair = block.audio.pair(block.audio.own[static_cast<std::size_t>(p)]);
        block.ownPair[static_cast<std::size_t>(p)] = pair;
        if (pair >= 0)
            block.ownOpen |= 1u << p;
    }
    output.setOwnBusesOpen(block.ownOpen);
    for (int p = 0; p < kParts; ++p)
        output.setRoute(p, settings.bus[p].load() != 0, settings.send[p].load(), settings.select[p].load(),
                        settings.ownBus[p].load());
    auto& fx = output.output;
    for (int e = 0; e < kEffects; ++e)
        fx.settings[static_cast<std::size_t>(e)] = settings.effectSettings(e);
    fx.chain12 = settings.chain12.load();
    fx.chain23 = settings.chain23.load();
    fx.audioInThru = settings.audioInThru.load() && renderPart < 0;
    fx.audioInputLevel = settings.audioInputLevel.load();

    // Panel edits reach a sounding note.
    for (int s = 0; s < kSynthParts; ++s)
        refreshSynthVoice(kFirstSynthPart + s, block.pcmBank);

    readHostTransport(block);

    if (runtime.wasRecording && ! (block.run && status.recording.load()))
        resetHeldPatternNotes();
    runtime.wasRecording = block.run && status.recording.load();

    metronome.mode = static_cast<std::uint8_t>(clampTo(declared::metronomeMode, settings.metronomeMode.load()));

    if (status.recordStartRequest.exchange(false))
        startRecordingRequest(block);

    handleSongEnd(block);

    if (resetRequest.exchange(false))
    {
        resetHeldPatternNotes();
        playback.stop();
        blockAdapter.reset();
        if (block.run)
            playback.start(settings.currentPattern.load());
        // A reset forgets a stop's place, so the next start plays from the top.
        runtime.resumePending = false;
        stopSongPlayer();
        runtime.songPlaying = false;
        runtime.songEnded = false;
        status.songPosition = 0;
        songBeat = 0.0;
        status.playingStep = -1;
        resetVoices(0);
        runtime.wasRunning = block.run;
    }

    takeSongSeekRequest(block);
    chooseDriver(block);
    applyRunStateChange(block);

    if (block.patternMode && block.store != nullptr && block.hostSync)
        prepareHostSyncedBlock(block, std::max(context.samples, 0));
}

void Instrument::readHostTransport(Block& block)
{
    block.followsExternalClock = router.followsExternalClock();
    block.externalTempo = router.measuredTempo;

    const auto& host = block.context->host;
    block.hostSync = host.present;
    if (block.hostSync)
    {
        status.hostSynced = true;
        block.hostPlaying = host.playing;
        status.hostPlaying = block.hostPlaying;
        block.run = block.hostPlaying;
        block.hostPpq = host.ppq;
        block.hostBpm = host.bpm;
        block.blockTempo = block.hostBpm;
        block.looping = host.looping;
        block.loopStart = host.loopStart;
        block.loopEnd = host.loopEnd;
        block.hasHostSamplePosition = host.hasSamplePosition;
        block.hostSamplePosition = host.hasSamplePosition ? host.samplePosition : 0;
        return;
    }

    status.hostSynced = false;
    status.hostPlaying = false;
    block.run = status.running.load();
    block.blockTempo = block.followsExternalClock && block.externalTempo > 0.0
                           ? block.externalTempo
                           : static_cast<double>(settings.bpm.load());

    if (! block.followsExternalClock && block.run != runtime.clockApplied)
    {
        if (block.run)
        {
            masterClock.start(! status.clockStopped.exchange(false));
        }
        else
        {
            masterClock.stop();
            status.clockStopped = true;
            emitMidiAllNotesOff(0);
        }
        runtime.clockApplied = block.run;
    }
}

int Instrument::beatsPerBarOfCurrentPattern(const Block& block) const
{
    if (block.store == nullptr)
        return 4;
    const auto& pattern = block.store->patternForPlay(settings.currentPattern.load());
    return kiv::dsp::Metronome::beatsPerBarFor(pattern.stepQuarters(), pattern.lastStep);
}

void Instrument::startRecordingRequest(Block& block)
{
    const int mode = metronome.mode;
    const int beatsPerBar = beatsPerBarOfCurrentPattern(block);
    if (block.store != nullptr)
    {
        const auto& pattern = block.store->patternForPlay(settings.currentPattern.load());
        countIn.start(pattern.stepQuarters(), pattern.lastStep, mode);
    }
    metronome.startWithCountIn(beatsPerBar);
    runtime.metronomeArmed = true;
    runtime.metronomeArmedForRecording = true;

    // Without a pattern to count against, recording starts at once.
    if ((mode == 2 || mode == 3) && countIn.active)
    {
        status.countInPending = true;
    }
    else
    {
        status.recording = true;
        status.countInPending = false;
        status.running = true;
    }
}

void Instrument::applyRunStateChange(Block& block)
{
    if (! block.run && runtime.wasRunning)
    {
        playback.paused = true;
        holdSongPlayer(true);
        runtime.resumePending = true;
    }
    if (block.run && ! runtime.wasRunning)
    {
        // A song player held by a stop (or left paused by a seek) goes on
        // from where it is; a stopped one was started from its position above.
        holdSongPlayer(false);
        if (runtime.resumePending && playback.playing)
        {
            playback.paused = false;
            runtime.resumePending = false;
        }
        else
        {
            playback.start(settings.currentPattern.load());
            runtime.resumePending = false;
        }
    }
    const int current = settings.currentPattern.load();
    if (current != runtime.lastQueuedPattern)
    {
        playback.queuePattern(current);
        runtime.lastQueuedPattern = current;
    }
    runtime.wasRunning = block.run;
}

void Instrument::prepareHostSyncedBlock(Block& block, int samples)
{
    kiv::seq::Transport transport;
    transport.hasPosition = true;
    transport.isPlaying = block.hostPlaying;
    transport.positionQuarters = block.hostPpq;
    transport.bpm = block.hostBpm;
    transport.isLooping = block.looping;
    transport.loopStartQuarters = block.loopStart;
    transport.loopEndQuarters = block.loopEnd;
    transport.hasSamplePosition = block.hasHostSamplePosition;
    transport.samplePosition = block.hostSamplePosition;

    blockAdapter.prepareBlock(*block.store, playback, samples, sampleRate, transport, &arpeggiator);
    if (blockAdapter.overflow)
        saturatingIncrement(status.sequencerOverflow);
    if (blockAdapter.restarted || blockAdapter.stopped)
    {
        resetHeldPatternNotes();
        ramps.stopMotion();
        resetVoices(0);
    }
}

void Instrument::resetVoices(int offset)
{
    silenceVoices();
    // Whatever sounded also ends at MIDI out, so external instruments do not hang.
    emitMidiAllNotesOff(offset);
}

void Instrument::silenceVoices()
{
    drumEngine.reset();
    for (auto& voice : synthVoices)
        voice.reset();
    runtime.synthNoteAccented.fill(false);
}
} // namespace kiv::core
