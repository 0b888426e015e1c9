// Golden renders: busy fixtures played through processBlock, each reduced to a
// digest (GoldenDigest.h) and compared with the one stored in golden/. They pin
// the instrument's sound so that a restructuring of the audio block can show
// that it changed nothing. After a deliberate change of the sound, regenerate
// the files with KIV_UPDATE_GOLDEN=1 and give the reason in the commit.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/DawPlayHead.h"
#include "support/GoldenDigest.h"
#include "support/ProcessorTestAccess.h"
#include "support/SongEvent.h"
#include "support/StereoWav.h"
#include "synth/Parameter.h"

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <climits>
#include <fstream>
#include <functional>
#include <iomanip>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace
{
using kiv::test::GoldenDigest;
using Access = KIVStudioProcessorTestAccess;
using SynthParameter = kiv::synth::Parameter;
namespace fs = std::filesystem;

constexpr float kTolerance = 1.0e-5f;

// A deterministic noise source for the sample files (no seed from time).
struct Noise
{
    std::uint32_t state = 0x2545F491u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// A folder of its own for each process: CTest runs the fixtures in parallel.
struct TempFolder
{
    explicit TempFolder(const std::string& name)
        : path(fs::temp_directory_path() / (name + "-" + std::to_string(::getpid())))
    {
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

// Nine drum slots: a pitched body with a noisy attack, half a second long and
// slightly different on the two sides, so chokes, pans and pitch are heard.
void writeDrumKit(const fs::path& dir)
{
    Noise noise;
    for (int slot = 1; slot <= 9; ++slot)
    {
        const int frames = 22050;
        std::vector<std::int16_t> data;
        for (int i = 0; i < frames; ++i)
        {
            const double body = std::sin(i * 0.013 * slot) * std::exp(-i / (2500.0 + 900.0 * slot));
            const double click = noise.next() * std::exp(-i / 300.0);
            const double left = (0.7 * body + 0.3 * click) * 24000.0;
            const double right = (0.6 * body - 0.3 * click) * 24000.0;
            data.push_back(static_cast<std::int16_t>(left));
            data.push_back(static_cast<std::int16_t>(right));
        }
        kiv::test::writeStereoWav(dir / (std::to_string(slot) + ".wav"), data, 44100);
    }
}

// PCM waves 1 and 2 for the PCM modes: a soft harmonic tone and a bright buzz.
void writePcmWaves(const fs::path& dir)
{
    for (int wave = 1; wave <= 2; ++wave)
    {
        std::vector<std::int16_t> data;
        for (int i = 0; i < 22050; ++i)
        {
            const double p = i * 2.0 * 3.141592653589793 * 261.63 / 44100.0;
            double v = 0.0;
            for (int h = 1; h <= (wave == 1 ? 3 : 12); ++h)
                v += std::sin(h * p) / h;
            v *= 12000.0 * std::exp(-i / 15000.0);
            data.push_back(static_cast<std::int16_t>(v));
            data.push_back(static_cast<std::int16_t>(v));
        }
        kiv::test::writeStereoWav(dir / ("00" + std::to_string(wave) + ".wav"), data, 44100);
    }
}

// One processor driven block by block as a host does, recording every output
// channel and every MIDI message that went out.
class Session
{
public:
    // Called before each block with its first sample (counted from the start
    // of the render), its length and the MIDI input to fill.
    using Hook = std::function<void(std::int64_t at, int samples, juce::MidiBuffer& in)>;

    explicit Session(double sampleRate, int outputCount = 2, bool audioInput = false)
        : rate(sampleRate), outputs(outputCount)
    {
        // 4: Individual 3/4 on; 32: every output on, each part's own as well.
        for (int bus = 1; bus < outputs / 2; ++bus)
            processor.getBus(false, bus)->enable(true);
        if (audioInput)
            processor.getBus(true, 0)->enable(true);
        processor.prepareToPlay(rate, 4096);
        audio.resize(static_cast<std::size_t>(outputs));
        head.sampleRate = rate;
    }

    void loadDrumKit()
    {
        kit = std::make_unique<TempFolder>("kiv-golden-kit");
        writeDrumKit(kit->path);
        processor.loadDrumFolder(kit->path.string());
        ASSERT_TRUE(kiv::test::waitFor([&] { return processor.drumBankPublications() > 0; }));
        ASSERT_EQ(processor.drumLoadedCount(), 9);
    }

    void loadPcmWaves()
    {
        pcm = std::make_unique<TempFolder>("kiv-golden-pcm");
        writePcmWaves(pcm->path);
        processor.loadSynthPcmFolder(pcm->path.string());
        ASSERT_TRUE(kiv::test::waitFor([&] { return processor.pcmBankPublications() > 0; }));
        ASSERT_EQ(processor.pcmLoadedCount(), 2);
    }

    void followHost() { processor.setPlayHead(&head); }

    // Renders in blocks of the given sizes, used in turn.
    void play(std::int64_t samples, const std::vector<int>& blocks = { 512 }, const Hook& hook = {})
    {
        std::size_t next = 0;
        for (const auto end = clock + samples; clock < end;)
        {
            const int n = static_cast<int>(std::min<std::int64_t>(blocks[next++ % blocks.size()], end - clock));
            juce::MidiBuffer midi;
            if (hook)
                hook(clock, n, midi);
            juce::AudioBuffer<float> buffer(std::max(outputs, processor.getTotalNumInputChannels()), n);
            buffer.clear();
            if (input)
                for (int i = 0; i < n; ++i)
                    buffer.setSample(0, i, input(clock + i));
            processor.processBlock(buffer, midi);
            for (const auto m : midi)
                sent.push_back({ clock + m.samplePosition, std::vector<int>(m.data, m.data + m.numBytes) });
            for (int ch = 0; ch < outputs; ++ch)
                audio[static_cast<std::size_t>(ch)].insert(audio[static_cast<std::size_t>(ch)].end(),
                                                           buffer.getReadPointer(ch), buffer.getReadPointer(ch) + n);
            if (head.playing)
                head.advance(n);
            clock += n;
        }
    }

    GoldenDigest digest() const { return GoldenDigest::of(rate, audio, sent); }
    const std::vector<std::vector<float>>& rendered() const { return audio; }
    const std::vector<GoldenDigest::MidiMessage>& midiSent() const { return sent; }

    // Synth parts are numbered 9..13 here, as everywhere in the processor.
    void synth(int part, SynthParameter parameter, int value)
    {
        processor.setSynthParameter(part, static_cast<int>(parameter), value);
    }

    template <typename Edit>
    void editPattern(Edit&& edit)
    {
        Access::editStore(processor, [&](kiv::seq::Store& store) { edit(store.editPattern()); });
    }

    // A pattern with no steps, motion or rolls, of the given steps per page.
    void clearPattern(int lastStep)
    {
        editPattern(
            [&](kiv::seq::Pattern& p)
            {
                p = kiv::seq::Pattern {};
                p.setLastStep(lastStep);
            });
    }

    const double rate;
    const int outputs;
    KIVStudioProcessor processor;
    kiv::test::DawPlayHead head;
    std::function<float(std::int64_t)> input; // the audio input, by sample
    std::int64_t clock = 0;

private:
    std::vector<std::vector<float>> audio;
    std::vector<GoldenDigest::MidiMessage> sent;
    std::unique_ptr<TempFolder> kit;
    std::unique_ptr<TempFolder> pcm;
};

// A MIDI message due at a sample of the render; `atBlockEnd` stamps it at the
// end of the block that holds that sample, as some hosts do with note-offs.
struct Scheduled
{
    std::int64_t at;
    std::vector<std::uint8_t> bytes;
    bool atBlockEnd = false;
};

Session::Hook deliver(std::vector<Scheduled> schedule)
{
    return [schedule](std::int64_t at, int samples, juce::MidiBuffer& in)
    {
        for (const auto& m : schedule)
            if (m.at >= at && m.at < at + samples)
                in.addEvent(m.bytes.data(), static_cast<int>(m.bytes.size()),
                            m.atBlockEnd ? samples : static_cast<int>(m.at - at));
    };
}

std::vector<std::uint8_t> bytes(juce::MidiMessage m)
{
    return std::vector<std::uint8_t>(m.getRawData(), m.getRawData() + m.getRawDataSize());
}

// --- the fixtures ---

// A new instance's groove on the internal clock, with the stand-in tones.
void defaultGroove(Session& s)
{
    s.processor.status.running = true;
    s.play(90000); // one bar at 128 bpm
}

// Every drum part from a kit: rolls, both choke pairs, pitch modulation,
// accents (one part ignoring them), swing, pitch, EG, pan and level.
void setUpDrumKit(Session& s)
{
    s.loadDrumKit();
    s.clearPattern(12);
    s.editPattern(
        [](kiv::seq::Pattern& p)
        {
            const std::vector<std::vector<int>> steps = {
                { 0, 3, 6, 9 },  { 3, 9 }, { 0, 2, 4, 6, 8, 10 }, { 1, 7, 11 }, { 5, 10 }, { 0, 4, 8, 11 },
                { 1, 5, 9, 11 }, { 2, 6 }, { 3, 7, 10 },
            };
            for (int part = 0; part < 9; ++part)
                for (int step : steps[static_cast<std::size_t>(part)])
                    p.setStep(part, step, true, 60, 75);
            for (int step : { 0, 3, 6, 10 })
                p.setStep(kiv::seq::kDrumAccentPart, step, true, 60, 75);
            p.rollParts[2] = p.rollParts[4] = p.rollParts[8] = true;
            p.setRollType(3);
            p.setSwing(60);
        });
    auto& settings = s.processor.settings;
    settings.bpm = 132;
    settings.drumAccentLevel = 110;
    for (int part = 0; part < 9; ++part)
    {
        settings.pitch[part] = 0.3f + 0.05f * static_cast<float>(part);
        settings.pan[part] = -0.8f + 0.2f * static_cast<float>(part);
        settings.level[part] = 0.8f;
    }
    settings.drumEgTime[3] = 50;
    settings.drumEgTime[7] = 90;
    settings.drumAmpEg[1] = 0;
    settings.drumAccentEnabled[3] = false;
    const int pitchMods[][4] = { { 0, 0, 80, 40 }, { 4, 2, 30, -50 }, { 7, 3, 100, 25 } }; // part, type, speed, depth
    for (const auto& m : pitchMods)
    {
        settings.drumModType[m[0]] = m[1];
        settings.drumModDest[m[0]] = 0;
        settings.drumModSpeed[m[0]] = m[2];
        settings.drumModDepth[m[0]] = m[3];
    }
    settings.drumModBpmSync[4] = true;
}

void drumKit(Session& s)
{
    setUpDrumKit(s);
    s.processor.status.running = true;
    s.play(62000, { 256 });
}

// Every modulation type on every destination somewhere among the nine parts,
// free and tempo-synced, on a pattern of thirty-second steps.
void drumModulation(Session& s)
{
    s.loadDrumKit();
    s.clearPattern(16);
    s.editPattern(
        [](kiv::seq::Pattern& p)
        {
            p.setBeat(kiv::seq::Beat::ThirtySecond);
            for (int part = 0; part < 9; ++part)
                for (int step = part % 4; step < 16; step += 4)
                    p.setStep(part, step, true, 60, 75);
        });
    auto& settings = s.processor.settings;
    settings.bpm = 120;
    for (int part = 0; part < 9; ++part)
    {
        settings.drumModType[part] = part % 5;
        settings.drumModDest[part] = (part * 2 + part / 5) % 3;
        settings.drumModSpeed[part] = 20 + 12 * part;
        settings.drumModDepth[part] = (part % 2 == 0 ? 1 : -1) * (20 + 5 * part);
        settings.drumModBpmSync[part] = part % 2 == 1;
        settings.drumEgTime[part] = 60 + 7 * part;
        settings.pitch[part] = 0.45f + 0.02f * static_cast<float>(part);
    }
    s.processor.status.running = true;
    s.play(48000, { 512 });
}

// S1..S5 all in one synth mode, each with its own wave, edits, filter type,
// envelope, drive, modulation, pan and tuning; S1 and S3 glide. Long gates
// make legato notes; accents raise some. The last part of the render is the
// release after the sequencer stops.
void synthMode(Session& s, int mode)
{
    if (mode == 13 || mode == 14)
        s.loadPcmWaves();
    s.clearPattern(8);
    struct Note
    {
        int step, offset, gate;
    };
    const Note line[] = { { 0, 0, 150 }, { 1, 7, 150 }, { 2, 3, 60 }, { 4, 12, 300 }, { 6, -5, 75 } };
    s.editPattern(
        [&](kiv::seq::Pattern& p)
        {
            for (int v = 0; v < 5; ++v)
                for (const auto& n : line)
                    p.setStep(9 + v, (n.step + v) % 8, true, 48 + 3 * v + n.offset, n.gate);
            for (int step : { 1, 4 })
                p.setStep(kiv::seq::kSynthAccentPart, step, true, 60, 75);
        });
    for (int v = 0; v < 5; ++v)
    {
        const int part = 9 + v;
        s.synth(part, SynthParameter::Mode, mode);
        const auto wave = kiv::synth::bounds(SynthParameter::Wave, mode);
        const auto edit2 = kiv::synth::bounds(SynthParameter::Edit2, mode);
        s.synth(part, SynthParameter::Wave,
                mode >= 13 && mode <= 14 ? 1 + v % 2 : wave.min + (3 * v + mode) % (wave.max - wave.min + 1));
        s.synth(part, SynthParameter::Edit1, (20 + 25 * v + 7 * mode) % 128);
        s.synth(part, SynthParameter::Edit2, edit2.min + (37 * v + 11 * mode) % (edit2.max - edit2.min + 1));
        s.synth(part, SynthParameter::Filter, v % 4);
        s.synth(part, SynthParameter::Cutoff, 40 + 15 * v);
        s.synth(part, SynthParameter::EgIntensity, v % 2 == 1 ? 50 : -30);
        s.synth(part, SynthParameter::Resonance, 30 + 20 * v);
        s.synth(part, SynthParameter::Drive, v == 3 ? 90 : 10 * v);
        s.synth(part, SynthParameter::EgTime, 30 + 20 * v);
        s.synth(part, SynthParameter::AmpEgDecay, v % 2);
        s.synth(part, SynthParameter::Glide, v == 0 || v == 2 ? 70 : 0);
        s.synth(part, SynthParameter::Pan, -50 + 25 * v);
        s.synth(part, SynthParameter::Level, 100);
        s.synth(part, SynthParameter::TuneCents, 5 * v - 10);
        s.synth(part, SynthParameter::ModType, v);
        s.synth(part, SynthParameter::ModDest, (v + mode) % 6);
        s.synth(part, SynthParameter::ModSpeed, 60);
        s.synth(part, SynthParameter::ModDepth, 30);
        s.synth(part, SynthParameter::ModBpmSync, v == 4 ? 1 : 0);
    }
    s.processor.settings.bpm = 150;
    s.processor.settings.synthAccentLevel = 100;
    if (mode == 15)
        s.input = [](std::int64_t i)
        {
            return static_cast<float>(0.4 * std::sin(static_cast<double>(i) * 0.031)
                                      * std::exp(-static_cast<double>(i % 9000) / 2000.0));
        };
    s.processor.status.running = true;
    s.play(35280);
    s.processor.status.running = false;
    s.play(13230);
}

// One effect type in slot 1, with two other types in slots 2 and 3, fed by
// drums and S1, chained in alternating ways; part 3 goes to the individual
// output. The sequencer stops after a while so the tails are heard.
void effectType(Session& s, int type)
{
    s.loadDrumKit();
    s.editPattern(
        [](kiv::seq::Pattern& p)
        {
            for (int step : { 2, 6, 10 })
                p.setStep(3, step, true, 60, 75);
        });
    auto& settings = s.processor.settings;
    const int types[] = { type, (type + 5) % 16, (type + 11) % 16 };
    for (int slot = 0; slot < 3; ++slot)
    {
        settings.fxType[slot] = types[slot];
        settings.fxEdit1[slot] = 16 + (9 * types[slot] + 37 * slot) % 96;
        settings.fxEdit2[slot] = 16 + (23 * types[slot] + 53 * slot) % 96;
    }
    settings.chain12 = type % 2 == 0;
    settings.chain23 = type % 3 != 1;
    const int sends[][2] = { { 0, 0 }, { 1, 0 }, { 2, 1 }, { 9, 2 } }; // part, effect
    for (const auto& route : sends)
    {
        settings.send[route[0]] = true;
        settings.select[route[0]] = route[1];
    }
    settings.bus[3] = 1;
    s.processor.status.running = true;
    s.play(33600);
    s.processor.status.running = false;
    s.play(24000);
}

// A host loop whose end falls inside a step and inside a block, with a
// tick-rounded position; S1 holds a note across the loop end.
void hostLoop(Session& s)
{
    s.editPattern([](kiv::seq::Pattern& p) { p.setStep(9, 6, true, 67, 400); });
    s.head.startBpm = s.head.endBpm = 120.0;
    s.head.ticksPerQuarter = 960.0;
    s.head.loopStart = 0.5;
    s.head.loopEnd = 2.25;
    s.followHost();
    s.play(92610, { 441 }); // the loop wraps twice
}

// A host tempo ramp, a sudden tempo change, a relocation, a stop and a start,
// with the position rounded to ticks and no sample position; the metronome
// clicks and a tempo-synced drum modulation follows the tempo.
void hostTempo(Session& s)
{
    s.loadDrumKit();
    auto& settings = s.processor.settings;
    settings.metronomeMode = 4;
    settings.drumModType[0] = 2;
    settings.drumModSpeed[0] = 90;
    settings.drumModDepth[0] = 45;
    settings.drumModBpmSync[0] = true;
    s.head.startBpm = 90.0;
    s.head.endBpm = 150.0;
    s.head.rampSamples = 57600.0;
    s.head.ticksPerQuarter = 1920.0;
    s.head.reportsSamplePosition = false;
    s.followHost();
    // Each move happens before the first block at or after its sample.
    std::int64_t relocateAt = 43200, jumpAt = 67200, stopAt = 81600, startAt = 91200;
    const auto due = [](std::int64_t& when, std::int64_t at)
    {
        const bool now = at >= when;
        if (now)
            when = INT64_MAX;
        return now;
    };
    s.play(105600, { 256, 256, 1024, 100 },
           [&](std::int64_t at, int, juce::MidiBuffer&)
           {
               if (due(relocateAt, at))
                   s.head.relocate(s.head.exactQuarters() + 2.0);
               if (due(jumpAt, at))
                   s.head.jumpTempo(105.0);
               if (due(stopAt, at))
                   s.head.playing = false;
               if (due(startAt, at))
                   s.head.playing = true;
           });
}

// Notes and controllers from MIDI with the sequencer stopped: drum notes (a
// choke pair among them), overlapping synth notes, a cutoff sweep, glide,
// level, pan, a mode change, effect type, edit and send, a drum NRPN, an
// all-notes-off, a pitch bend and a note-off stamped at a block's end, all in
// irregular blocks.
void midiInput(Session& s)
{
    s.loadDrumKit();
    using M = juce::MidiMessage;
    std::vector<Scheduled> schedule = {
        { 0, bytes(M::noteOn(10, 36, 0.8f)) },
        { 0, bytes(M::controllerEvent(1, 74, 30)) },
        { 0, bytes(M::controllerEvent(1, 5, 60)) },
        { 0, bytes(M::controllerEvent(1, 71, 90)) },
        { 10, bytes(M::noteOn(1, 48, 0.7f)) },
        { 2400, bytes(M::noteOn(10, 42, 0.8f)) },
        { 4800, bytes(M::noteOn(10, 46, 0.8f)) },
        { 6000, bytes(M::noteOn(1, 55, 0.8f)) },
        { 7000, bytes(M::noteOff(1, 48)) },
        { 12000, bytes(M::noteOn(2, 60, 0.9f)) },
        { 12000, bytes(M::controllerEvent(2, 7, 110)) },
        { 12001, bytes(M::controllerEvent(2, 10, 20)) },
        { 14000, bytes(M::controllerEvent(1, 12, 6)) },
        { 14000, bytes(M::controllerEvent(1, 92, 80)) },
        { 14000, bytes(M::controllerEvent(1, 91, 127)) },
        { 14000, bytes(M::controllerEvent(1, 81, 0)) },
        { 16000, bytes(M::controllerEvent(10, 99, 1185 >> 7)) },
        { 16000, bytes(M::controllerEvent(10, 98, 1185 & 127)) },
        { 16000, bytes(M::controllerEvent(10, 6, 100)) },
        { 16500, bytes(M::noteOn(10, 36, 0.8f)) },
        { 20000, bytes(M::controllerEvent(3, 70, 8)) },
        { 20100, bytes(M::noteOn(3, 50, 0.8f)) },
        { 24000, bytes(M::noteOff(1, 55)) },
        { 26000, bytes(M::controllerEvent(2, 123, 0)) },
        { 28000, bytes(M::noteOn(10, 38, 0.8f)) },
        { 28000, bytes(M::noteOn(10, 40, 0.8f)) },
        { 29000, bytes(M::noteOn(10, 41, 0.8f)) },
        { 30000, bytes(M::noteOn(10, 43, 0.8f)) },
        { 30000, bytes(M::noteOff(3, 50)) },
        { 31000, bytes(M::noteOn(10, 49, 0.8f)) },
        { 32000, bytes(M::noteOn(10, 51, 0.8f)) },
        { 33000, bytes(M::pitchWheel(1, 12000)) },
        { 36000, bytes(M::noteOn(1, 62, 1.0f)) },
        { 40500, bytes(M::noteOff(1, 62)), true },
    };
    for (int k = 0; k < 8; ++k)
        schedule.push_back({ 9000 + 1200 * k, bytes(M::controllerEvent(1, 74, 30 + 12 * k)) });
    s.play(52000, { 480, 32, 1, 999, 512, 333 }, deliver(schedule));
}

// Following an external MIDI clock: Start, clocks at 125 bpm, then at 150,
// Stop, a song position, Continue and clocks at 136 bpm.
void midiClock(Session& s)
{
    s.loadDrumKit();
    s.processor.settings.midiClockMode = 1;
    std::vector<Scheduled> schedule = { { 300, { 0xFA } } };
    for (std::int64_t t = 300; t < 30000; t += 960)
        schedule.push_back({ t, { 0xF8 } });
    for (std::int64_t t = 30060; t < 60000; t += 800)
        schedule.push_back({ t, { 0xF8 } });
    schedule.push_back({ 60500, { 0xFC } });
    schedule.push_back({ 66000, { 0xF2, 16, 0 } });
    schedule.push_back({ 70000, { 0xFB } });
    for (std::int64_t t = 70000; t < 96000; t += 882)
        schedule.push_back({ t, { 0xF8 } });
    s.play(96000, { 512, 200 }, deliver(schedule));
}

// Motion on the default groove: synth cutoff and pan, effect edit, drum pitch
// and both accent levels glide from step to step; an effect type jumps; a
// synth resonance and a drum level are sent with their part's triggers.
void motionGlides(Session& s)
{
    s.loadDrumKit();
    using Mode = kiv::seq::MotionMode;
    s.editPattern(
        [](kiv::seq::Pattern& p)
        {
            for (int step = 0; step < 16; ++step)
            {
                p.setMotion(9, 5, Mode::Smooth, step, (step * 37) % 128);
                p.setMotion(16, 1, Mode::Smooth, step, 20 + 6 * step);
                p.setMotion(2, 36, Mode::Smooth, step, 8 * step);
                p.setMotion(14, 0, Mode::Smooth, step, 127 - 8 * step);
                p.setMotion(10, 12, Mode::Smooth, step, step % 2 == 0 ? -60 : 60);
            }
            p.setMotion(16, 0, Mode::Smooth, 0, 3);
            p.setMotion(16, 0, Mode::Smooth, 8, 5);
            p.setMotion(15, 0, Mode::Smooth, 0, 120);
            p.setMotion(15, 0, Mode::Smooth, 8, 10);
            const int resonance[][2] = { { 0, 100 }, { 3, 20 }, { 7, 80 }, { 10, 50 } };
            for (const auto& r : resonance)
                p.setMotion(9, 7, Mode::OnTrigger, r[0], r[1]);
            p.setMotion(1, 37, Mode::OnTrigger, 4, 127);
            p.setMotion(1, 37, Mode::OnTrigger, 12, 40);
            for (int step : { 2, 6, 10, 14 })
                p.setStep(10, step, true, 55 + step, 90);
            for (int step : { 0, 4, 8, 12 })
                p.setStep(kiv::seq::kDrumAccentPart, step, true, 60, 75);
            for (int step : { 0, 8 })
                p.setStep(kiv::seq::kSynthAccentPart, step, true, 60, 75);
        });
    auto& settings = s.processor.settings;
    settings.bpm = 140;
    settings.drumAccentMotion = true;
    settings.synthAccentMotion = true;
    settings.fxType[0] = 3;
    settings.send[0] = settings.send[2] = true;
    s.synth(9, SynthParameter::Resonance, 60);
    s.processor.status.running = true;
    s.play(82000, { 512, 64, 1500 });
}

// The audio input through the thru path, S1's input mode and an effect, with
// the tube stage on, while the groove plays.
void audioInputTube(Session& s)
{
    auto& settings = s.processor.settings;
    settings.audioInThru = true;
    settings.audioInputLevel = 1.5f;
    settings.tube = 0.7f;
    settings.master = 0.9f;
    settings.send[9] = true;
    settings.fxType[0] = 2;
    settings.fxEdit1[0] = 70;
    s.synth(9, SynthParameter::Mode, 15);
    s.input = [](std::int64_t i)
    {
        const double t = static_cast<double>(i);
        return static_cast<float>(0.3 * std::sin(t * 0.0123)
                                  + 0.5 * std::exp(-static_cast<double>(i % 12000) / 700.0) * std::sin(t * 0.21));
    };
    s.processor.status.running = true;
    s.play(48000);
}

// A song of three positions on patterns of their own (tempos, transposes,
// drums and S1), with recorded mutes, a tempo change and a knob glide, ending
// into a next song.
void songPlayback(Session& s)
{
    auto& p = s.processor;
    const int tempos[] = { 120, 150, 100 };
    for (int pattern = 1; pattern <= 3; ++pattern)
    {
        ASSERT_TRUE(p.selectPattern(pattern));
        ASSERT_TRUE(p.setPatternTempo(tempos[pattern - 1]));
        for (int step : { 0, 4, 8, 12 })
            p.toggleStep(0, step);
        for (int step = 0; step < 16; step += 2)
            p.toggleStep(2, step);
        for (int step : { 0, 6, 8, 14 })
        {
            p.toggleStep(9, step);
            ASSERT_TRUE(p.setStepNote(9, step, 55 + 3 * pattern + step % 5));
        }
        ASSERT_TRUE(p.writePattern());
    }
    const auto event = kiv::test::songEventAt;
    kiv::song::Song song;
    song.positions = { { 1, 0 }, { 2, 2 }, { 3, -3 } };
    song.addEvent(event(0, 1.5, kiv::song::EventType::Mute, 2, 0, 1.0f));
    song.addEvent(event(1, 0.0, kiv::song::EventType::Mute, 2, 0, 0.0f));
    song.addEvent(event(1, 2.0, kiv::song::EventType::Tempo, -1, 0, 170.0f));
    song.addEvent(event(2, 0.0, kiv::song::EventType::Knob, -1, 2000, 0.3f));
    song.addEvent(event(2, 2.0, kiv::song::EventType::Knob, -1, 2000, 1.0f));
    kiv::song::Song next;
    next.positions = { { 2, 0 } };
    song.nextSong = 1;
    song.nextSongEnabled = true;
    auto bank = p.copySongs();
    bank.songs[0] = song;
    bank.songs[1] = next;
    bank.edit = song;
    bank.selected = 0;
    p.replaceSongs(bank);
    p.settings.songMode = true;
    p.status.running = true;
    s.play(300000, { 512, 333, 1024 });
}

// Parts on their own outputs, beside one the host has off (6B plays on
// Main), one that feeds an effect (4, on Main through effect 2), one on
// Individual 3/4 (5) and one that stays in the mix (7A); S1 on its own.
void multiOut(Session& s)
{
    auto& settings = s.processor.settings;
    for (int part = 0; part < kiv::core::kParts; ++part)
        settings.ownBus[part] = part != 7;
    settings.send[4] = true;
    settings.select[4] = 1;
    settings.fxType[1] = 0;
    settings.fxEdit1[1] = 90;
    settings.fxEdit2[1] = 100;
    settings.bus[5] = 1;
    s.processor.getBus(false, KIVStudioProcessor::kFirstOwnOutputBus + 6)->enable(false);
    s.processor.prepareToPlay(s.rate, 4096);
    setUpDrumKit(s);
    s.editPattern(
        [](kiv::seq::Pattern& p)
        {
            for (int step : { 0, 5, 8, 11 })
                p.setStep(9, step, true, 48 + step, 150);
        });
    s.processor.status.running = true;
    s.play(62000, { 256, 300 });
}

struct Fixture
{
    std::string name;
    double rate;
    int outputs;
    bool audioInput;
    std::function<void(Session&)> render;
};

std::vector<Fixture> fixtures()
{
    std::vector<Fixture> list = {
        { "default_groove", 48000.0, 2, false, defaultGroove },
        { "drum_kit", 48000.0, 2, false, drumKit },
        { "drum_modulation", 44100.0, 2, false, drumModulation },
        { "host_loop", 44100.0, 2, false, hostLoop },
        { "host_tempo", 48000.0, 2, false, hostTempo },
        { "midi_input", 48000.0, 2, false, midiInput },
        { "midi_clock", 48000.0, 2, false, midiClock },
        { "motion_glides", 48000.0, 2, false, motionGlides },
        { "audio_input_tube", 48000.0, 2, true, audioInputTube },
        { "song_playback", 48000.0, 2, false, songPlayback },
        { "multi_out", 48000.0, 32, false, multiOut },
    };
    for (int mode = 0; mode < 16; ++mode)
        list.push_back({ "synth_mode_" + std::string(mode < 10 ? "0" : "") + std::to_string(mode), 44100.0, 2,
                         mode == 15, [mode](Session& s) { synthMode(s, mode); } });
    for (int type = 0; type < 16; ++type)
        list.push_back({ "effect_type_" + std::string(type < 10 ? "0" : "") + std::to_string(type), 48000.0, 4, false,
                         [type](Session& s) { effectType(s, type); } });
    return list;
}

std::string readFile(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string regenerateCommand()
{
    std::error_code ignored;
    const auto self = fs::read_symlink("/proc/self/exe", ignored);
    return "KIV_UPDATE_GOLDEN=1 " + (self.empty() ? std::string("golden_render_tests") : self.string());
}

bool updating()
{
    const char* flag = std::getenv("KIV_UPDATE_GOLDEN");
    return flag != nullptr && std::string(flag) == "1";
}

// Failure messages name a fixture by its name alone.
void PrintTo(const Fixture& fixture, std::ostream* out) { *out << fixture.name; }

class GoldenRender : public testing::TestWithParam<Fixture>
{
};
} // namespace

TEST_P(GoldenRender, SoundsAsTheStoredDigestSays)
{
    const Fixture& fixture = GetParam();
    Session session(fixture.rate, fixture.outputs, fixture.audioInput);
    fixture.render(session);
    if (HasFatalFailure())
        return;
    // A fixture that went silent or broke pins nothing.
    EXPECT_EQ(session.processor.status.nonFiniteOutput.load(), 0);
    EXPECT_EQ(session.processor.status.sequencerOverflow.load(), 0);
    EXPECT_EQ(session.processor.status.midiOutDropped.load(), 0);
    const GoldenDigest render = session.digest();
    float loudest = 0.0f;
    for (const auto& window : render.peak)
        for (float v : window)
            loudest = std::max(loudest, v);
    EXPECT_GT(loudest, 0.01f);
    EXPECT_FALSE(render.onsets.empty());

    const fs::path file = fs::path(KIV_GOLDEN_DIR) / (fixture.name + ".txt");
    if (updating())
    {
        std::ofstream(file, std::ios::binary)
            << render.text(fixture.name, "KIV_UPDATE_GOLDEN=1 <build>/tests/plugin/golden_render_tests");
        std::cout << "wrote " << file.string() << "\n";
        return;
    }

    GoldenDigest golden;
    ASSERT_TRUE(fs::exists(file)) << "no golden file for the fixture \"" << fixture.name << "\" (" << file.string()
                                  << "); write it with: " << regenerateCommand();
    ASSERT_TRUE(GoldenDigest::parse(readFile(file), golden)) << file.string() << " is malformed";
    const std::string differences = render.differencesFrom(golden, kTolerance);
    EXPECT_TRUE(differences.empty()) << "the fixture \"" << fixture.name << "\" no longer renders as " << file.string()
                                     << " says (tolerance " << std::setprecision(2) << kTolerance << "):\n"
                                     << differences << "If the change is deliberate, regenerate the files with\n  "
                                     << regenerateCommand() << "\n(--gtest_filter='*/" << fixture.name
                                     << "' for this fixture alone) and give the reason in the commit.";
}

// Runs between events are rendered in one piece; every sample and MIDI
// message must come out as rendering each sample through every step gives.
TEST_P(GoldenRender, RunsBetweenEventsSoundAsSampleBySample)
{
    const Fixture& fixture = GetParam();
    Session runs(fixture.rate, fixture.outputs, fixture.audioInput);
    Session samples(fixture.rate, fixture.outputs, fixture.audioInput);
    Access::setQuietRuns(samples.processor, false);
    fixture.render(runs);
    fixture.render(samples);
    ASSERT_EQ(runs.rendered().size(), samples.rendered().size());
    for (std::size_t ch = 0; ch < runs.rendered().size(); ++ch)
    {
        const auto& a = runs.rendered()[ch];
        const auto& b = samples.rendered()[ch];
        ASSERT_EQ(a.size(), b.size());
        const auto differs = std::mismatch(a.begin(), a.end(), b.begin(),
                                           [](float x, float y) { return std::memcmp(&x, &y, sizeof x) == 0; });
        EXPECT_EQ(differs.first, a.end())
            << "channel " << ch << " differs first at sample " << (differs.first - a.begin());
    }
    EXPECT_TRUE(runs.midiSent() == samples.midiSent());
}

// With every output on and no part asking for its own, the outputs a fixture
// uses sound as they do without the others, to the bit, and the others are silence.
TEST_P(GoldenRender, EveryOutputOnWithNoPartOnItsOwnSoundsTheSame)
{
    const Fixture& fixture = GetParam();
    if (fixture.outputs > 4)
        GTEST_SKIP() << "the fixture puts parts on their own outputs";
    Session usual(fixture.rate, fixture.outputs, fixture.audioInput);
    Session wide(fixture.rate, 32, fixture.audioInput);
    fixture.render(usual);
    fixture.render(wide);
    for (std::size_t ch = 0; ch < wide.rendered().size(); ++ch)
    {
        const auto& got = wide.rendered()[ch];
        if (ch < usual.rendered().size())
        {
            const auto& want = usual.rendered()[ch];
            ASSERT_EQ(got.size(), want.size());
            EXPECT_EQ(std::memcmp(got.data(), want.data(), got.size() * sizeof(float)), 0) << "channel " << ch;
        }
        else if (ch >= 4)
        {
            EXPECT_TRUE(std::all_of(got.begin(), got.end(), [](float v) { return v == 0.0f; })) << "channel " << ch;
        }
    }
    EXPECT_TRUE(usual.midiSent() == wide.midiSent());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, GoldenRender, testing::ValuesIn(fixtures()),
                         [](const testing::TestParamInfo<Fixture>& p) { return p.param.name; });

TEST(GoldenDigest, ReadsBackWhatItWritesAndNamesTheFirstDifference)
{
    std::vector<std::vector<float>> audio(2, std::vector<float>(3000, 0.0f));
    for (int i = 700; i < 3000; ++i)
    {
        audio[0][static_cast<std::size_t>(i)] = 0.5f * std::sin(0.1f * static_cast<float>(i));
        audio[1][static_cast<std::size_t>(i)] = 1.0e-7f * static_cast<float>(i);
    }
    const auto digest = GoldenDigest::of(48000.0, audio, { { 700, { 0x99, 36, 100 } } });
    EXPECT_EQ(digest.onsets,
              (std::vector<GoldenDigest::Onset> { { 0, 700 } })); // channel 1 stays below the onset level

    GoldenDigest read;
    ASSERT_TRUE(GoldenDigest::parse(digest.text("probe", "regenerate"), read));
    EXPECT_EQ(read.differencesFrom(digest, 0.0f), "");

    // A change in one sample past the tolerance shows in its window and its pick.
    audio[1][1994] += 2.0e-4f;
    const auto changed = GoldenDigest::of(48000.0, audio, { { 700, { 0x99, 36, 100 } } });
    const auto differences = changed.differencesFrom(read, kTolerance);
    EXPECT_NE(differences.find("window 3 (samples 1536..2047), channel 1: peak"), std::string::npos) << differences;
    EXPECT_NE(differences.find("sample 1994, channel 1"), std::string::npos) << differences;
    EXPECT_EQ(differences.find("RMS"), std::string::npos) << differences; // 2e-4 over 512 samples stays within
    EXPECT_NE(GoldenDigest::of(48000.0, audio, {})
                  .differencesFrom(read, kTolerance)
                  .find("MIDI message 0: none where the file has [153 36 100] at sample 700"),
              std::string::npos);
}
