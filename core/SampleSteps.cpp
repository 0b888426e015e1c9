// One output sample, in a fixed order: panel requests, recording capture,
// MIDI in, master clock, metronome, sequencer, ramps, voices and the mix.
#include "core/Block.h"

#include "dsp/AudioInput.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace kiv::core
{

namespace
{
constexpr double kTwoPi = 6.283185307179586476925286766559;

bool isFinite(kiv::dsp::Stereo s) { return std::isfinite(s.left) && std::isfinite(s.right); }
} // namespace

void Instrument::renderSample(Block& block, int n)
{
    block.sample = n;
    // The input sample; a non-finite one is silence and a finite one is
    // limited to +30 dBFS, so neither NaN nor a runaway value reaches the tempo
    // scan, the synth comb, the effects, the tube or the thru path.
    float* const* channel = block.audio.channels;
    const int channels = block.audio.count;
    const float x = block.inputChannels > 0 && channels > 0 ? kiv::dsp::boundedInput(channel[0][n]) : 0.0f;
    const float inputGain = std::clamp(settings.audioInputLevel.load(), 0.0f, 2.0f);

    // Panel commands to the tempo scanner, then the scanner hears the input.
    takeTempoScanCommands(block);
    tempoScanner.processSample(inputGain * x);

    // What this sample collects starts empty.
    block.eventCount = 0;
    block.eventOverflow = false;
    block.clockTick = false;
    runtime.triggeredThisSample = -1;

    // Panel plays, live note and knob capture, panel releases.
    takePanelTrigger(block, n);
    takeLiveCapture(block, n);
    takeKnobCapture(block);
    takePanelRelease(n);

    // MIDI input up to this sample.
    routeMidiInput(block, n);

    // Master clock and metronome.
    runMasterClock(block, n);
    runMetronome(block);

    // Pattern sequencer.
    if (block.patternMode && block.store != nullptr)
        runPatternSequencer(block, n);

    // Song player (SongPlayerSteps.cpp).
    if (block.songActive && block.store != nullptr && runtime.songPlaying)
        runSongPlayer(block, n);

    // Ramps; recorded knob moves glide only while the song plays.
    if (block.songActive && songPlayer.active && ! songPlayer.paused)
        advanceRecordedKnobRamps();
    advanceRamps();

    // MIDI controllers, song events and knob replay may have muted or soloed parts.
    releaseNotesOfUnheardParts(n);

    renderFrame(block, n, x, inputGain);
}

void Instrument::renderFrame(Block& block, int n, float x, float inputGain)
{
    float* const* channel = block.audio.channels;
    const int channels = block.audio.count;

    // Part frames: drums with their fallback tones, then synth voices. The
    // mask names the parts that wrote into their frame; every other frame is
    // silence and is neither rendered nor mixed.
    std::array<kiv::dsp::Stereo, kParts> frames {};
    std::uint32_t sounding = 0;
    if (block.drumBank != nullptr)
    {
        kiv::drum::Engine::Frames drums {};
        drumEngine.renderParts(block.drumBank, drums);
        sounding = drumEngine.soundingParts();
        for (std::uint32_t live = sounding; live != 0; live &= live - 1)
        {
            const auto p = static_cast<std::size_t>(std::countr_zero(live));
            frames[p] = drums[p];
        }
    }
    sounding |= renderFallbackTones(frames);
    for (int s = 0; s < kSynthParts; ++s)
    {
        auto& voice = synthVoices[static_cast<std::size_t>(s)];
        if (! voice.isActive())
            continue;
        const int part = kFirstSynthPart + s;
        frames[static_cast<std::size_t>(part)] = voice.render(inputGain * x);
        sounding |= 1u << part;
    }

    // Stem export hears one part only.
    if (renderPart >= 0 && renderPart < kParts)
        sounding &= 1u << renderPart;

    // Tube, master volume and the drum engine's tempo for this sample.
    auto& fx = output.output;
    fx.tubeGain = settings.tube.load();
    fx.masterVolume = settings.master.load() * 0.35f;
    const double tempo = sampleTempo(block);
    drumEngine.setTempo(tempo > 0.0 ? tempo : 120.0);

    // Mix through the routes and the output stage.
    output.beginFrame(block.metronomeMain, block.metronomeIndividual);
    for (std::uint32_t live = sounding; live != 0; live &= live - 1)
    {
        const int p = std::countr_zero(live);
        output.addPart(p, frames[static_cast<std::size_t>(p)]);
    }
    auto out = output.finishFrame(x, tempo);
    // Parts on their own outputs skip the mix; each open own output carries
    // its part's frame, or silence.
    const std::uint32_t own = output.ownBusParts() & sounding;
    bool ownFinite = true;
    for (std::uint32_t live = own; live != 0; live &= live - 1)
        ownFinite = ownFinite && isFinite(frames[static_cast<std::size_t>(std::countr_zero(live))]);
    guardOutput(block, out, n, ownFinite);

    if (channels > 0)
        channel[0][n] = out.main.left;
    if (channels > 1)
        channel[1][n] = out.main.right;
    if (block.individualPair >= 0)
    {
        channel[block.individualPair][n] = out.individual.left;
        channel[block.individualPair + 1][n] = out.individual.right;
    }
    for (std::uint32_t open = block.ownOpen; open != 0; open &= open - 1)
    {
        const int p = std::countr_zero(open);
        const bool heard = (own & (1u << p)) != 0 && ! block.outputSilenced;
        const auto frame = heard ? frames[static_cast<std::size_t>(p)] : kiv::dsp::Stereo {};
        const int first = block.ownPair[static_cast<std::size_t>(p)];
        channel[first][n] = frame.left;
        channel[first + 1][n] = frame.right;
    }
}

void Instrument::guardOutput(Block& block, kiv::dsp::OutputFrame& out, int n, bool ownFinite)
{
    // Last line of defence: one NaN sent to the host can poison every plug-in
    // after this one. The block goes silent from here on and every sounding
    // state starts again from silence; the counter tells that it happened.
    if (! block.outputSilenced && ! (isFinite(out.main) && isFinite(out.individual) && ownFinite))
    {
        block.outputSilenced = true;
        saturatingIncrement(status.nonFiniteOutput);
        output.reset();
        resetVoices(n);
        fallbackTones.silence();
    }
    if (block.outputSilenced)
        out = {};
}

void Instrument::takeTempoScanCommands(Block& block)
{
    std::uint8_t command = 0;
    while (tempoScanCommands.pop(command))
    {
        if (command == static_cast<std::uint8_t>(kiv::dsp::TempoScanCommand::TempoLock))
        {
            tempoScanner.reset();
            if (settings.songMode.load())
            {
                runtime.songTempoLock = ! runtime.songTempoLock;
                pending.songTempoLock.store(runtime.songTempoLock ? 1 : 0);
                requestAsyncUpdate();
            }
            else
            {
                runtime.patternTempoLock = ! runtime.patternTempoLock;
            }
            continue;
        }
        if (command != static_cast<std::uint8_t>(kiv::dsp::TempoScanCommand::AutoBpmScan))
        {
            tempoScanner.reset();
            continue;
        }

        double tempo = 0.0;
        if (! tempoScanner.toggleScan(tempo))
            continue;
        const int rounded = static_cast<int>(std::lround(tempo));
        if (rounded == settings.bpm.load())
            continue;
        const int bpm = std::clamp(rounded, 20, 300);
        settings.bpm = bpm;
        if (settings.songMode.load())
            pending.songTempo.store(bpm);
        else
            pending.patternTempo.store(packPatternTempo(settings.currentPattern.load(), bpm));
        requestAsyncUpdate();
    }
    static_cast<void>(block);
}

void Instrument::takePanelTrigger(Block& block, int n)
{
    PanelRequest request;
    while (panelRequests.pop(request))
    {
        const int part = request.part;
        if (part < 0 || part >= kParts)
            continue;
        if (request.kind == PanelRequest::Release)
        {
            releasePanelPart(part, n);
            continue;
        }
        if (part == runtime.delayedReleasePart)
            runtime.delayedReleasePart = -1;
        const int note = resolveTriggerNote(part, request.note);
        trigger(part, note, block.drumBank, false, false);
        emitMidiTrigger(part, note, n);
        runtime.triggeredThisSample = part;
    }
}

void Instrument::releasePanelPart(int part, int n)
{
    if (part < kFirstSynthPart || part >= kParts)
        return;
    if (part == runtime.triggeredThisSample)
    {
        // A release in the same sample as its trigger would cut the note
        // before it sounds; it is carried out about 30 ms later instead.
        runtime.delayedReleasePart = part;
        runtime.delayedReleaseCountdown = std::max(1, static_cast<int>(std::lround(sampleRate * 0.03)));
    }
    else
    {
        releaseSynthPart(part, n);
    }
}

void Instrument::takePanelRelease(int n)
{
    if (runtime.delayedReleasePart >= kFirstSynthPart && runtime.delayedReleasePart < kParts)
    {
        const int countdown = runtime.delayedReleaseCountdown--;
        if (countdown <= 1)
        {
            releaseSynthPart(runtime.delayedReleasePart, n);
            runtime.delayedReleasePart = -1;
        }
    }
}

void Instrument::releaseSynthPart(int part, int offset)
{
    const int s = part - kFirstSynthPart;
    if (s < 0 || s >= kSynthParts)
        return;
    synthVoices[static_cast<std::size_t>(s)].release();
    auto& last = midiOut.lastSynthNote[static_cast<std::size_t>(s)];
    sendNoteOff(part, last, offset);
    last = -1;
}

void Instrument::runMasterClock(Block& block, int n)
{
    if (block.hostSync)
    {
        if (runtime.clockApplied)
        {
            masterClock.stop();
            status.clockStopped = true;
            emitMidiAllNotesOff(n);
            runtime.clockApplied = false;
        }
        return;
    }

    const bool run = status.running.load() && ! router.followsExternalClock();
    if (run != runtime.clockApplied)
    {
        if (run)
        {
            masterClock.start(! status.clockStopped.exchange(false));
        }
        else
        {
            masterClock.stop();
            status.clockStopped = true;
            emitMidiAllNotesOff(n);
        }
        runtime.clockApplied = run;
    }
    // A stopped clock with nothing to announce sends nothing.
    if (! masterClock.running && ! masterClock.pendingStart && ! masterClock.pendingContinue
        && ! masterClock.pendingStop)
        return;
    clockOffset = n;
    const int refused = masterClock.render(1, &Instrument::writeClockMessage, this, sampleRate, block.blockTempo);
    for (int i = 0; i < refused; ++i)
        saturatingIncrement(status.midiOutDropped);
}

bool Instrument::writeClockMessage(void* context, const std::uint8_t* bytes, int length, int)
{
    auto& self = *static_cast<Instrument*>(context);
    // Real-time messages go out only while this instrument is the clock master.
    if (self.router.followsExternalClock() || self.router.clockMode == kiv::midi::ClockMode::External)
        return true;
    return self.midiOut.add(bytes, length, self.clockOffset);
}

void Instrument::runMetronome(Block& block)
{
    const bool recording = status.recording.load();
    if (! status.countInPending.load())
    {
        countIn.active = false;
        const bool running = block.hostSync ? block.hostPlaying : status.running.load();
        if (running)
        {
            if (! runtime.metronomeArmed || runtime.metronomeArmedForRecording != recording)
            {
                if (recording)
                    metronome.armForRecording(beatsPerBarOfCurrentPattern(block));
                else
                    metronome.armForPlay();
                runtime.metronomeArmed = true;
                runtime.metronomeArmedForRecording = recording;
            }
        }
        else if (runtime.metronomeArmed)
        {
            metronome.stop();
            runtime.metronomeArmed = false;
        }
    }

    const double tempo = sampleTempo(block);
    // A disarmed metronome is silent and stays as it is.
    const auto click = metronome.running ? metronome.processSample(tempo) : kiv::dsp::Metronome::Output {};
    block.metronomeMain = click.main;
    block.metronomeIndividual = click.individual;

    if (status.countInPending.load() && countIn.active)
    {
        if (countIn.advance(tempo, sampleRate))
        {
            status.countInPending = false;
            status.recording = true;
            status.running = true;
            playback.start(settings.currentPattern.load());
            runtime.wasRunning = true;
            metronome.armForRecording(4);
            runtime.metronomeArmed = true;
            runtime.metronomeArmedForRecording = true;
        }
    }
}

void Instrument::collectSequencerEvent(void* context, const kiv::seq::Event& event)
{
    auto& block = *static_cast<Block*>(context);
    if (block.eventCount >= Block::kMaxSampleEvents)
    {
        block.eventOverflow = true;
        return;
    }
    block.events[static_cast<std::size_t>(block.eventCount++)] = event;
}

void Instrument::runPatternSequencer(Block& block, int n)
{
    if (block.hostSync)
    {
        kiv::seq::Event event;
        while (blockAdapter.takeDue(n, event))
            collectSequencerEvent(&block, event);
    }
    else
    {
        // The block tempo is the measured one only while an external clock is
        // followed; after a clock loss the panel tempo takes over again.
        const double tempo = block.blockTempo;
        if (status.running.load())
        {
            if (block.followsExternalClock)
            {
                // One call advances exactly one MIDI clock: 1/24 of a quarter.
                if (block.clockTick)
                    playback.render(*block.store, 1, tempo * 24.0 / 60.0, tempo, &collectSequencerEvent, &block);
            }
            else
            {
                playback.render(*block.store, 1, sampleRate, tempo, &collectSequencerEvent, &block);
            }
        }
        // The arpeggiator acts only while touched or while it owes a release.
        if (arpeggiator.touching || arpeggiator.releasePending)
            arpeggiator.render(block.store->patternForPlay(playback.pattern), 1, sampleRate, block.blockTempo,
                               &collectSequencerEvent, &block);
    }

    if (block.eventOverflow)
        saturatingIncrement(status.sequencerOverflow);

    bool drumAccent = runtime.songDrumAccent;
    bool synthAccent = runtime.songSynthAccent;
    for (int i = 0; i < block.eventCount; ++i)
    {
        const auto& e = block.events[static_cast<std::size_t>(i)];
        if (e.type != kiv::seq::EventType::Trigger)
            continue;
        drumAccent |= e.part == kiv::seq::kDrumAccentPart;
        synthAccent |= e.part == kiv::seq::kSynthAccentPart;
    }
    for (int i = 0; i < block.eventCount; ++i)
        dispatchPatternEvent(block.events[static_cast<std::size_t>(i)], n, block.drumBank, drumAccent, synthAccent);
}

void Instrument::advanceRamps()
{
    if (! ramps.motionLive)
        return;
    bool live = false;
    for (auto& ramp : ramps.motion)
    {
        if (ramp.active)
            ramp.advance([&](float v) { applyMotionValue(ramp.part, ramp.param, static_cast<int>(std::lround(v))); });
        live = live || ramp.active;
    }
    ramps.motionLive = live;
}

std::uint16_t Instrument::renderFallbackTones(std::array<kiv::dsp::Stereo, kParts>& frames)
{
    if (! fallbackTones.sounding)
        return 0;
    std::uint16_t parts = 0;
    bool sounding = false;
    for (auto& tone : fallbackTones.voices)
    {
        if (! tone.active)
            continue;
        parts = static_cast<std::uint16_t>(parts | (1u << tone.part));
        const double t = tone.elapsed / sampleRate;
        double s = std::sin(tone.phase);
        if (tone.part % 3 == 2)
            s += 0.2 * std::sin(4.0 * tone.phase);
        const float v = static_cast<float>(std::exp(-18.0 * t) * s * tone.gain);
        auto& frame = frames[static_cast<std::size_t>(tone.part)];
        frame.left += v;
        frame.right += v;
        tone.phase += tone.frequency * kTwoPi / sampleRate;
        if (tone.phase >= kTwoPi)
            tone.phase -= kTwoPi;
        tone.elapsed += 1.0;
        if (t > 0.6)
            tone.active = false;
        sounding = sounding || tone.active;
    }
    fallbackTones.sounding = sounding;
    return parts;
}
} // namespace kiv::core
