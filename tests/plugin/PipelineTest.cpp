// The audio block as a host drives it: the default groove, MIDI transport and
// output, host sync, delayed releases, stem rendering, sample folders, and the
// rule that processing never allocates or locks.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/ProcessorRig.h"
#include "support/HostileInput.h"
#include "support/RealtimeGuard.h"
#include "support/StereoWav.h"
#include "synth/Parameter.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
struct FakePlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};

struct SentMessage
{
    int offset;
    std::vector<juce::uint8> bytes;
};

std::vector<SentMessage> messagesOf(const juce::MidiBuffer& midi)
{
    std::vector<SentMessage> out;
    for (const auto m : midi)
        out.push_back({ m.samplePosition, std::vector<juce::uint8>(m.data, m.data + m.numBytes) });
    return out;
}

bool contains(const std::vector<SentMessage>& sent, std::initializer_list<juce::uint8> bytes)
{
    const std::vector<juce::uint8> wanted(bytes);
    for (const auto& m : sent)
        if (m.bytes == wanted)
            return true;
    return false;
}

int offsetOf(const std::vector<SentMessage>& sent, std::initializer_list<juce::uint8> bytes)
{
    const std::vector<juce::uint8> wanted(bytes);
    for (const auto& m : sent)
        if (m.bytes == wanted)
            return m.offset;
    return -1;
}

float peak(const juce::AudioBuffer<float>& b, int from, int to)
{
    float m = 0.0f;
    for (int ch = 0; ch < std::min(2, b.getNumChannels()); ++ch)
        for (int i = from; i < to; ++i)
            m = std::max(m, std::abs(b.getSample(ch, i)));
    return m;
}

// Upward zero crossings per second of the left channel.
double crossingRate(const juce::AudioBuffer<float>& b, int from, int to, double rate)
{
    int crossings = 0;
    for (int i = from + 1; i < to; ++i)
        if (b.getSample(0, i - 1) < 0.0f && b.getSample(0, i) >= 0.0f)
            ++crossings;
    return crossings * rate / (to - from);
}

using Harness = kiv::test::ProcessorRig;

} // namespace

TEST(Pipeline, StoppedInstrumentIsSilentAndRunningPlaysTheGroove)
{
    Harness h;
    EXPECT_EQ(peak(h.run(4800), 0, 4800), 0.0f);

    h.processor.status.running = true;
    const auto out = h.run(4800);
    // The first step triggers parts 0 and 2 at its very first sample.
    EXPECT_GT(peak(out, 0, 64), 0.0f);
    EXPECT_GT(peak(out, 0, 4800), 0.01f);
    EXPECT_EQ(h.processor.status.playingStep, 0);

    // 128 bpm at 48 kHz: a sixteenth lasts 5625 samples.
    h.run(5625 * 3 - 4800 + 10);
    EXPECT_EQ(h.processor.status.playingStep, 3);
}

TEST(Pipeline, EveryWayOfStartingAgainPlaysTheSequencer)
{
    struct Case
    {
        const char* what;
        void (*interrupt)(Harness&);
    };
    const Case cases[] = {
        { "stop, reset, play",
          [](Harness& h)
          {
              h.processor.status.running = false;
              h.run(512);
              h.processor.resetRequest = true;
              h.run(512);
          } },
        { "prepare while running", [](Harness& h) { h.processor.prepareToPlay(48000.0, 512); } },
        { "release while running",
          [](Harness& h)
          {
              h.processor.releaseResources();
              h.processor.prepareToPlay(48000.0, 512);
          } },
    };
    for (const auto& c : cases)
    {
        Harness h;
        h.processor.status.running = true;
        h.run(5625 * 6);
        c.interrupt(h);
        h.processor.status.running = true;
        h.run(30000); // let earlier hits die away
        const int step = h.processor.status.playingStep;
        h.run(5625 * 2);
        EXPECT_NE(h.processor.status.playingStep, step) << c.what;
        EXPECT_GT(peak(h.run(5625 * 4), 0, 5625 * 4), 0.0f) << c.what;
    }
}

TEST(Pipeline, MutedOrUnsoloedPartsStaySilent)
{
    struct Case
    {
        bool muted, soloed, otherSoloed, audible;
    };
    const Case cases[] = {
        { false, false, false, true }, { true, false, false, false }, { false, false, true, false },
        { false, true, true, true },   { true, true, false, false },
    };
    for (int part : { 3, 9 })
        for (const auto& c : cases)
        {
            Harness h;
            h.processor.setPartMuted(part, c.muted);
            h.processor.setPartSoloed(part, c.soloed);
            h.processor.setPartSoloed(part == 3 ? 4 : 10, c.otherSoloed);
            h.processor.requestPanelTrigger(part, 60);
            juce::MidiBuffer midi;
            const auto out = h.run(4800, midi);
            EXPECT_EQ(peak(out, 0, 4800) > 0.0f, c.audible) << part << " " << c.muted << c.soloed << c.otherSoloed;
            EXPECT_EQ(! midi.isEmpty(), c.audible) << part;
        }
}

TEST(Pipeline, AccentTracksStillAccentASoloedPart)
{
    // Solo applies to the fourteen parts; the accent tracks are not parts, so
    // soloing a part leaves its accents in place.
    const auto energy = [](int part, int accentTrack, bool accent)
    {
        Harness h;
        if (accent)
            h.processor.toggleStep(accentTrack, 0);
        h.processor.setPartSoloed(part, true);
        h.processor.status.running = true;
        const auto out = h.run(1000);
        double e = 0.0;
        for (int i = 0; i < 1000; ++i)
            e += static_cast<double>(out.getSample(0, i)) * out.getSample(0, i);
        return e;
    };
    for (const auto& [part, track] : { std::pair { 0, 14 }, std::pair { 9, 15 } })
    {
        const double plain = energy(part, track, false);
        EXPECT_GT(plain, 0.0) << part;
        EXPECT_GT(energy(part, track, true), 1.2 * plain) << part;
    }
}

TEST(Pipeline, ANoteOffStampedAtTheBlockEndStillReleases)
{
    Harness h;
    juce::MidiBuffer on;
    on.addEvent(juce::MidiMessage::noteOn(1, 60, 0.8f), 0);
    h.run(512, on);
    juce::MidiBuffer off;
    off.addEvent(juce::MidiMessage::noteOff(1, 60), 512);
    h.run(512, off);
    // The released note fades within a few tens of milliseconds.
    h.run(48000);
    EXPECT_LT(peak(h.run(4800), 0, 4800), 1e-4f);
}

TEST(Pipeline, EachPartSoundsOnTheSamplesOfItsSteps)
{
    struct Case
    {
        int part;
        std::vector<int> steps; // counted from 0
    };
    const Case cases[] = {
        { 0, { 0, 4, 8, 12 } },
        { 1, { 4, 12 } },
        { 2, { 0, 2, 4, 6, 8, 10, 12, 14 } },
    };
    for (const auto& c : cases)
    {
        Harness h;
        h.processor.settings.bpm = 120; // 6000 samples a sixteenth at 48 kHz
        h.processor.setPartSoloed(c.part, true);
        h.processor.status.running = true;
        const auto out = h.run(6000 * 16);
        // A stand-in tone starts at phase 0: silent at its step's first sample,
        // loud right after it, far above what the last hit left ringing.
        for (int step = 0; step < 16; ++step)
        {
            const int start = step * 6000;
            const bool hit = std::find(c.steps.begin(), c.steps.end(), step) != c.steps.end();
            const float ringing = step == 0 ? 0.0f : peak(out, start - 64, start);
            const float after = peak(out, start + 1, start + 64);
            if (hit)
            {
                EXPECT_LE(std::abs(out.getSample(0, start)), ringing + 1e-6f) << "part " << c.part << " step " << step;
                EXPECT_GT(after, 5.0f * ringing + 0.001f) << "part " << c.part << " step " << step;
            }
            else
            {
                EXPECT_LE(after, 1.5f * ringing + 1e-6f) << "part " << c.part << " step " << step;
            }
        }
    }
}

TEST(Pipeline, DrumHitsWithoutSamplesSoundAsTonesOfTheirPart)
{
    Harness h;
    h.processor.setRenderPart(0);
    h.processor.status.running = true;
    const auto out = h.run(14400);
    // Part 0's stand-in tone is 55 Hz.
    EXPECT_NEAR(crossingRate(out, 0, 14400, 48000.0), 55.0, 4.0);
}

TEST(Pipeline, RenderPartLeavesOnlyThatPartAudible)
{
    Harness h;
    h.processor.setRenderPart(3); // part 3 has no steps in the default groove
    h.processor.settings.audioInThru = true;
    h.processor.status.running = true;
    EXPECT_EQ(peak(h.run(4800), 0, 4800), 0.0f);

    h.processor.requestPanelTrigger(3, 60);
    EXPECT_GT(peak(h.run(4800), 0, 4800), 0.0f);
}

TEST(Pipeline, MidiStartInAutoModeStartsOnItsSample)
{
    Harness h(8000.0, 128);
    h.processor.settings.midiClockMode = 2;
    h.processor.settings.bpm = 300;
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::midiStart(), 64);
    const auto out = h.run(128, midi);
    EXPECT_EQ(peak(out, 0, 64), 0.0f);
    EXPECT_GT(peak(out, 64, 128), 0.0f);
    EXPECT_TRUE(h.processor.status.running);
}

TEST(Pipeline, MidiStopKeepsThePlaceAndContinueResumes)
{
    Harness h(48000.0, 512);
    h.processor.settings.midiClockMode = 2;
    juce::MidiBuffer start;
    start.addEvent(juce::MidiMessage::midiStart(), 0);
    h.run(512, start);
    for (int i = 0; i < 40; ++i)
        h.run(512);
    const int before = h.processor.status.playingStep;
    ASSERT_GT(before, 0);

    juce::MidiBuffer stop;
    stop.addEvent(juce::MidiMessage::midiStop(), 64);
    h.run(512, stop);
    EXPECT_FALSE(h.processor.status.running);

    juce::MidiBuffer resume;
    resume.addEvent(juce::MidiMessage::midiContinue(), 164);
    h.run(512, resume);
    for (int i = 0; i < 20; ++i)
        h.run(512);
    EXPECT_TRUE(h.processor.status.running);
    EXPECT_GT(h.processor.status.playingStep, before);
}

TEST(Pipeline, MasterClockAndNotesGoOutAsMidi)
{
    Harness h;
    h.processor.status.running = true;
    h.processor.requestPanelTrigger(9, 60);
    juce::MidiBuffer midi;
    h.run(512, midi);
    auto sent = messagesOf(midi);
    EXPECT_TRUE(contains(sent, { 0xF8 }));
    EXPECT_TRUE(contains(sent, { 0xFA }));
    EXPECT_TRUE(contains(sent, { 0x90, 60, 100 })); // S1 on channel 1

    h.processor.status.running = false;
    juce::MidiBuffer next;
    h.run(512, next);
    sent = messagesOf(next);
    EXPECT_TRUE(contains(sent, { 0xFC }));
    EXPECT_TRUE(contains(sent, { 0x80, 60, 64 }));

    // Following an external clock, no real-time message goes out; notes still do.
    Harness ext;
    ext.processor.settings.midiClockMode = 1;
    ext.processor.status.running = true;
    ext.processor.requestPanelTrigger(9, 60);
    juce::MidiBuffer external;
    ext.run(512, external);
    sent = messagesOf(external);
    for (const auto& m : sent)
        EXPECT_LT(m.bytes[0], 0xF8);
    EXPECT_TRUE(contains(sent, { 0x90, 60, 100 }));
}

TEST(Pipeline, ReleaseInTheSampleOfItsTriggerIsCarriedOutAbout30msLater)
{
    Harness h;
    h.processor.requestPanelTrigger(9, 64);
    h.processor.requestPanelRelease(9);
    juce::MidiBuffer midi;
    h.run(2048, midi);
    const auto sent = messagesOf(midi);
    EXPECT_EQ(offsetOf(sent, { 0x90, 64, 100 }), 0);
    const int off = offsetOf(sent, { 0x80, 64, 64 });
    EXPECT_NEAR(off, 1440, 2);
}

TEST(Pipeline, FollowsTheHostTransportAndItsLoop)
{
    Harness h(48000.0, 512);
    FakePlayHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(120.0);
    head.info.setPpqPosition(1.0); // quarter 1: step 4
    h.processor.setPlayHead(&head);

    h.run(512);
    EXPECT_TRUE(h.processor.status.hostSynced);
    EXPECT_EQ(h.processor.status.playingStep, 4);

    // The host stops: playback that followed it stops too.
    head.info.setIsPlaying(false);
    h.run(512);
    EXPECT_EQ(h.processor.status.playingStep, -1);

    // The panel's run state is ignored while the host drives the block (after
    // the tones of the last hits have died away).
    h.run(30000);
    h.processor.status.running = true;
    EXPECT_EQ(peak(h.run(4800), 0, 4800), 0.0f);
}

TEST(Pipeline, LoadedDrumFolderReplacesTheStandInTones)
{
    const auto dir = std::filesystem::temp_directory_path() / "kiv-pipeline-kit";
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Slot 1: a 1 kHz square wave, clearly not part 0's 55 Hz tone.
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 44100; ++i)
    {
        const std::int16_t v = ((i / 22) % 2) != 0 ? 12000 : -12000;
        frames.push_back(v);
        frames.push_back(v);
    }
    kiv::test::writeStereoWav(dir / "001.wav", frames, 44100);

    Harness h;
    h.processor.loadDrumFolder(dir.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return h.processor.drumBankPublications() > 0; }));
    EXPECT_EQ(h.processor.drumLoadedCount(), 1);

    h.processor.setRenderPart(0);
    h.processor.status.running = true;
    const auto out = h.run(9600);
    EXPECT_NEAR(crossingRate(out, 100, 9600, 48000.0), 1002.0, 40.0);
    std::filesystem::remove_all(dir);
}

TEST(Pipeline, ProcessingNeitherAllocatesNorLocks)
{
    Harness h(48000.0, 512);
    // The audio input reaches the tempo scan, S1's comb, the thru and the
    // tube; every output is on: Individual 3/4 and each part's own, which
    // parts 1, 2 and S1 play on (S1 asks, but its effect send keeps it on Main).
    ASSERT_TRUE(h.processor.enableAllBuses());
    ASSERT_EQ(h.processor.getTotalNumOutputChannels(), 32);
    h.processor.prepareToPlay(48000.0, 512);
    for (int part : { 1, 2, 9 })
        h.processor.settings.ownBus[part] = true;
    h.processor.settings.bus[4] = 1;
    h.processor.settings.audioInThru = true;
    h.processor.settings.audioInputLevel = 2.0f;
    h.processor.setSynthParameter(9, static_cast<int>(kiv::synth::Parameter::Mode), 15);
    h.processor.settings.send[9] = true;
    h.processor.settings.select[9] = 1;
    h.processor.settings.fxType[1] = 13;
    h.processor.tempoScanCommands.push(static_cast<std::uint8_t>(kiv::dsp::TempoScanCommand::AutoBpmScan));
    FakePlayHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(140.0);
    head.info.setPpqPosition(0.0);
    head.info.setIsLooping(true);
    head.info.setLoopPoints(juce::AudioPlayHead::LoopPoints { 0.0, 1.0 });
    h.processor.settings.fxType[0] = 2;
    h.processor.settings.send[0] = true;
    h.processor.settings.metronomeMode = 4;

    juce::MidiBuffer midi;
    midi.ensureSize(4096);
    juce::AudioBuffer<float> buffer(32, 512);
    double ppq = 0.0;
    const kiv::test::HostileInput* input = &kiv::test::kHostileInputs[0];
    std::uint32_t inputSample = 0;
    std::atomic<int> blocksDone { 0 };
    KIVHostParameter* synth2Wave = nullptr;
    for (auto* parameter : h.processor.getHostParameters())
        if (parameter->getParameterID() == "synth2wave")
            synth2Wave = parameter;
    ASSERT_NE(synth2Wave, nullptr);
    const auto block = [&](bool synced)
    {
        buffer.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            buffer.setSample(0, i, input->sample(inputSample++));
        midi.clear();
        midi.addEvent(juce::MidiMessage::noteOn(10, 36, 0.8f), 10);
        midi.addEvent(juce::MidiMessage::noteOn(1, 62, 0.8f), 20);
        midi.addEvent(juce::MidiMessage::noteOff(1, 62), 300);
        midi.addEvent(juce::MidiMessage::controllerEvent(10, 7, 90), 40);
        // S1 and S2 muted by NRPN while their notes sound, and heard again.
        for (const auto& [offset, bits] : { std::pair { 100, 0b11 }, std::pair { 400, 0 } })
            for (const auto& [controller, value] : { std::pair { 99, 1527 >> 7 }, std::pair { 98, 1527 & 127 },
                                                     std::pair { 6, bits >> 7 }, std::pair { 38, bits & 127 } })
                midi.addEvent(juce::MidiMessage::controllerEvent(10, controller, value), offset);
        h.processor.requestPanelTrigger(10, 60);
        // Host automation arrives on the audio thread, here a wave that S2's
        // mode narrows (the host hears of it later, from the message thread).
        synth2Wave->setValue(inputSample % 1024 < 512 ? 1.0f : 0.9f);
        h.processor.setPlayHead(synced ? &head : nullptr);
        head.info.setPpqPosition(ppq);
        ppq += 512 * 140.0 / (60.0 * 48000.0);
        h.processor.processBlock(buffer, midi);
        ++blocksDone;
    };

    for (int i = 0; i < 8; ++i)
        block(i % 2 == 0); // warm up both paths

    {
        // The guard does see what it is meant to catch.
        kiv::test::RealtimeGuard probe;
        std::vector<int> v(64, 1);
        asm volatile("" : : "r"(v.data()) : "memory");
        std::mutex m;
        m.lock();
        m.unlock();
        const auto seen = probe.counts();
        EXPECT_GE(seen.allocations, 1);
        EXPECT_GE(seen.locks, 1);
    }

    // Edits are published from another thread while the blocks run, as the
    // panel does from the message thread.
    std::atomic<bool> editing { true };
    std::atomic<int> edits { 0 };
    std::thread editor(
        [&]
        {
            while (editing.load())
            {
                h.processor.toggleStep(4, edits.load() % 16);
                h.processor.setPatternTempo(100 + edits.load() % 50);
                ++edits;
            }
        });

    kiv::test::RealtimeCounts counts;
    int tripsFromInputs = -1;
    bool nanOut = false;
    {
        kiv::test::RealtimeGuard guard;
        for (int i = 0; i < 64; ++i)
            block(i < 32);
        h.processor.status.running = true;
        for (int i = 0; i < 32 || edits.load() < 4; ++i)
            block(false);

        // Every kind of input, the tube bypassed and on.
        for (const auto& hostile : kiv::test::kHostileInputs)
        {
            input = &hostile;
            for (int i = 0; i < 4; ++i)
            {
                h.processor.settings.tube = i < 2 ? 0.0f : 0.6f;
                block(i % 2 == 0);
            }
        }
        tripsFromInputs = h.processor.status.nonFiniteOutput.load();
        // Bypassed by the host with every kind of input, and back.
        for (const auto& hostile : kiv::test::kHostileInputs)
        {
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                buffer.setSample(0, i, hostile.sample(inputSample++));
            h.processor.processBlockBypassed(buffer, midi);
        }
        block(true);
        // The output's last line of defence: a broken level makes a NaN tone
        // (on the part's own output, which bypasses the effects: an effect
        // would take it as silence).
        h.processor.settings.send[0] = false;
        h.processor.settings.ownBus[0] = true;
        h.processor.settings.level[0] = std::nanf("");
        block(false);
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int i = 0; i < buffer.getNumSamples(); ++i)
                nanOut = nanOut || ! std::isfinite(buffer.getSample(ch, i));
        h.processor.settings.level[0] = 0.8f;
        block(false);
        counts = guard.counts();
    }
    EXPECT_FALSE(nanOut);
    editing = false;
    editor.join();
    EXPECT_GE(edits.load(), 4);
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    // None of the inputs trips the guard; the deliberate NaN tone does (once,
    // or twice when a second hit of the part starts later in the same block).
    EXPECT_EQ(tripsFromInputs, 0);
    EXPECT_GE(h.processor.status.nonFiniteOutput.load(), 1);

    // Again with a song playing, knob glides, keys and mutes replayed, and a
    // pass of song events recording from the MIDI input and the panel while
    // the songs are republished: edits of tempo only, and of positions.
    kiv::song::Song song;
    // Long enough that a slow machine's blocks never reach its end.
    song.positions = { { 0, 0 }, { 0, 5 } };
    song.positions.resize(64, { 0, 0 });
    for (int i = 0; i < 16; ++i)
    {
        kiv::song::Event e;
        e.position = static_cast<std::uint16_t>(i / 8);
        e.beat = (i % 8) * 0.5;
        e.type = i % 4 == 3 ? kiv::song::EventType::Mute : kiv::song::EventType::Knob;
        e.part = static_cast<std::int16_t>(i % 4 == 3 ? 3 : 9);
        e.parameter = static_cast<std::int16_t>(i % 4 == 3 ? 0 : 3005);
        e.value = static_cast<float>(i % 2);
        ASSERT_TRUE(song.addEvent(e));
    }
    auto bank = h.processor.copySongs();
    bank.edit = song;
    bank.songs[0] = song;
    h.processor.replaceSongs(bank);
    h.processor.settings.songMode = true;
    h.processor.status.running = true;
    for (int i = 0; i < 8; ++i)
        block(i % 2 == 0);

    // The editor's side, on a thread of its own: edits of the positions first
    // (each starts the playing position again), then a pass is armed and
    // records while only the tempo is edited, so its song times keep moving on.
    editing = true;
    edits = 0;
    std::atomic<bool> armed { false };
    std::thread songEditor(
        [&]
        {
            auto edited = bank;
            // A bounded number of edits: unthrottled, this thread could otherwise
            // capture more knob moves than a pass may hold while blocks wait.
            for (int k = 0; editing.load() && k < 2000; ++k)
            {
                edited.edit.tempo = 100.0 + k % 50;
                if (k < 8)
                    edited.edit.positions[1].noteOffset = static_cast<std::int8_t>(k % 7);
                h.processor.replaceSongs(edited);
                if (k == 8)
                {
                    // Once the audio thread has taken the last position edit, the
                    // song time no longer jumps back behind the pass's start.
                    const int seen = blocksDone.load();
                    kiv::test::waitFor([&] { return blocksDone.load() >= seen + 2; });
                    armed = h.processor.armSongCapture();
                }
                if (k > 8)
                {
                    h.processor.recordUiKnob(9, 5, static_cast<float>(k % 128));
                    h.processor.drainSongCapture();
                }
                edits = k + 1;
            }
        });
    {
        kiv::test::RealtimeGuard guard;
        // Blocks here run flat out, far faster than real time: once the pass is
        // armed, at most 400 of them, so the capture ring (4096) cannot fill
        // even if the editor's thread gets no time to drain it.
        int sinceArmed = 0;
        for (int i = 0;; ++i)
        {
            block(i % 2 == 0);
            sinceArmed += armed.load() ? 1 : 0;
            if (i >= 64 && armed.load() && (edits.load() >= 16 || sinceArmed >= 400))
                break;
        }
        counts = guard.counts();
    }
    editing = false;
    songEditor.join();
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    ASSERT_TRUE(armed.load());
    EXPECT_EQ(h.processor.songCaptureDropped(), 0u);
    EXPECT_TRUE(h.processor.finishSongCapture());
    EXPECT_FALSE(h.processor.copySongs().edit.events.empty());

    // The studio page's transport: seeks while stopped and while playing,
    // past the end too, with the play head read after every block.
    int playingBlocks = 0;
    {
        kiv::test::RealtimeGuard guard;
        for (int i = 0; i < 48; ++i)
        {
            h.processor.requestSongSeek(i % 11 == 10 ? 1000.0 : (i % 9) * 1.75);
            h.processor.status.running = i % 4 != 3;
            block(false);
            playingBlocks += h.processor.songPlayHead().playing ? 1 : 0;
        }
        counts = guard.counts();
    }
    EXPECT_EQ(counts.allocations, 0);
    EXPECT_EQ(counts.locks, 0);
    EXPECT_GT(playingBlocks, 0);
}
