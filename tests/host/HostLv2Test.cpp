// What only the LV2 bundle carries to a host: MIDI real-time messages in its
// MIDI output, and projects saved through the other format.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostedBundle.h"
#include "support/DawPlayHead.h"
#include "plugin/KIVStudioProcessor.h"
#include "state/StateSupport.h"

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

using kiv::test::PluginFormat;

namespace
{
struct Sent
{
    std::int64_t sample;
    std::uint8_t status;
};

// Runs blocks of 512 samples, handing in at most one message in the first, and
// collects the status bytes the plug-in sends with their absolute samples.
struct MidiRun
{
    explicit MidiRun(juce::AudioProcessor& processor) : p(processor) { }

    juce::AudioProcessor& p;
    std::int64_t sample = 0;
    std::vector<Sent> sent;

    void blocks(int count, std::optional<juce::MidiMessage> in = {}, int offset = 0)
    {
        juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
        for (int i = 0; i < count; ++i)
        {
            juce::MidiBuffer midi;
            if (i == 0 && in.has_value())
                midi.addEvent(*in, offset);
            buffer.clear();
            p.processBlock(buffer, midi);
            for (const auto meta : midi)
                sent.push_back({ sample + meta.samplePosition, meta.data[0] });
            sample += 512;
        }
    }

    std::vector<std::int64_t> samplesOf(std::uint8_t status) const
    {
        std::vector<std::int64_t> at;
        for (const auto& s : sent)
            if (s.status == status)
                at.push_back(s.sample);
        return at;
    }
};
} // namespace

TEST(HostLv2, SendsMidiClockWhileItIsTheClockMaster)
{
    auto hosted = kiv::test::loadBundle(PluginFormat::Lv2, 48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr) << hosted.error;
    auto& p = *hosted.instance;

    // The clock mode is no host parameter, so it comes in with a project: in
    // "AUTO" a Start from a controller runs the instrument on its own clock,
    // and while no clock arrives it is the clock master.
    KIVStudioProcessor project;
    project.settings.midiClockMode = 2;
    project.settings.bpm = 120;
    juce::MemoryBlock state;
    p.getStateInformation(state);
    const auto withProject = kiv::test::withDocument(PluginFormat::Lv2, state, kiv::test::saveState(project));
    ASSERT_GT(withProject.getSize(), 0u);
    p.setStateInformation(withProject.getData(), static_cast<int>(withProject.getSize()));
    p.prepareToPlay(48000.0, 512);

    // No host transport: the instrument keeps its own time.
    MidiRun run(p);
    run.blocks(2);
    EXPECT_TRUE(run.sent.empty()) << "nothing goes out before the Start";
    const std::int64_t start = run.sample + 100;
    run.blocks(20, juce::MidiMessage::midiStart(), 100);
    const std::int64_t stop = run.sample + 300;
    run.blocks(4, juce::MidiMessage::midiStop(), 300);

    EXPECT_EQ(run.samplesOf(0xFA), std::vector<std::int64_t> { start });
    EXPECT_EQ(run.samplesOf(0xFC), std::vector<std::int64_t> { stop });
    // 24 clocks a quarter at 120 bpm: one every 1000 samples from the Start on,
    // each on its exact sample, and none after the Stop.
    std::vector<std::int64_t> expected;
    for (auto at = start; at < stop; at += 1000)
        expected.push_back(at);
    EXPECT_EQ(run.samplesOf(0xF8), expected);
    p.releaseResources();
}

TEST(HostLv2, AProjectMovesBetweenTheFormats)
{
    auto vst3 = kiv::test::loadBundle(PluginFormat::Vst3, 48000.0, 512);
    auto lv2 = kiv::test::loadBundle(PluginFormat::Lv2, 48000.0, 512);
    auto back = kiv::test::loadBundle(PluginFormat::Vst3, 48000.0, 512);
    ASSERT_NE(vst3.instance, nullptr) << vst3.error;
    ASSERT_NE(lv2.instance, nullptr) << lv2.error;
    ASSERT_NE(back.instance, nullptr) << back.error;

    // A project made through VST3, with a few of its settings moved.
    auto& a = *vst3.instance;
    for (const char* id : { "master", "tempo", "drum1Level", "synth5cutoff" })
        kiv::test::parameterWithId(PluginFormat::Vst3, a, id)->setValueNotifyingHost(0.25f);
    juce::MemoryBlock saved;
    a.getStateInformation(saved);
    const auto document = kiv::test::documentIn(PluginFormat::Vst3, saved);
    ASSERT_GT(document.getSize(), 4000000u);

    // Opened through LV2, it is the same document there.
    auto& b = *lv2.instance;
    juce::MemoryBlock lv2State;
    b.getStateInformation(lv2State);
    const auto moved = kiv::test::withDocument(PluginFormat::Lv2, lv2State, document);
    b.setStateInformation(moved.getData(), static_cast<int>(moved.getSize()));
    b.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(b.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    b.processBlock(buffer, midi);
    b.getStateInformation(lv2State);
    const auto throughLv2 = kiv::test::documentIn(PluginFormat::Lv2, lv2State);
    EXPECT_TRUE(throughLv2 == document) << kiv::test::firstDifference(kiv::test::treeOf(document),
                                                                      kiv::test::treeOf(throughLv2));

    // And back into VST3 unchanged.
    auto& c = *back.instance;
    juce::MemoryBlock vst3State;
    c.getStateInformation(vst3State);
    const auto returned = kiv::test::withDocument(PluginFormat::Vst3, vst3State, throughLv2);
    c.setStateInformation(returned.getData(), static_cast<int>(returned.getSize()));
    c.getStateInformation(vst3State);
    const auto again = kiv::test::documentIn(PluginFormat::Vst3, vst3State);
    EXPECT_TRUE(again == document) << kiv::test::firstDifference(kiv::test::treeOf(document), kiv::test::treeOf(again));
    b.releaseResources();
}

namespace
{
// An LV2 host's play head as JUCE's LV2 host passes it on: a position object
// in a block only when the head returns one. Like a DAW, it may send one only
// when something changed (the first block, start and stop, a move, a new
// tempo), and it may leave out the beat, giving the frame, bar, metre and
// tempo only, as Ardour 7 does.
struct Lv2TransportHead : juce::AudioPlayHead
{
    kiv::test::DawPlayHead daw;
    bool onChangesOnly = false;
    bool withBeat = true;

    mutable bool sentOnce = false;
    mutable bool sentPlaying = false;
    mutable double sentBpm = 0.0;
    mutable std::int64_t expectedFrame = 0;
    int lastBlock = 0;

    void advance(int samples)
    {
        daw.advance(samples);
        lastBlock = samples;
    }

    juce::Optional<PositionInfo> getPosition() const override
    {
        auto info = *daw.getPosition();
        const auto frame = *info.getTimeInSamples();
        const bool changed =
            ! sentOnce || info.getIsPlaying() != sentPlaying || *info.getBpm() != sentBpm || frame != expectedFrame;
        expectedFrame = frame + (info.getIsPlaying() ? lastBlock : 0);
        if (onChangesOnly && ! changed)
            return {};
        sentOnce = true;
        sentPlaying = info.getIsPlaying();
        sentBpm = *info.getBpm();
        if (! withBeat)
        {
            const double q = *info.getPpqPosition();
            info.setPpqPosition({});
            info.setPpqPositionOfLastBarStart({});
            info.setBarCount(static_cast<juce::int64>(std::floor(q / 4.0)));
        }
        return info;
    }
};

struct Lv2GrooveRun
{
    std::vector<float> left;
    std::vector<std::int64_t> noteOns;
};

// Eight bars of the default groove at 120 bpm and 48 kHz through the LV2
// bundle, the transport reported as `head` reports it.
Lv2GrooveRun lv2GrooveRun(Lv2TransportHead& head, int blockSize)
{
    Lv2GrooveRun run;
    auto hosted = kiv::test::loadBundle(PluginFormat::Lv2, 48000.0, blockSize);
    if (hosted.instance == nullptr)
        return run;
    auto& p = *hosted.instance;
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, blockSize);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), blockSize);
    const std::int64_t total = 8 * 4 * 24000;
    for (std::int64_t at = 0; at < total; at += blockSize)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock(buffer, midi);
        run.left.insert(run.left.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + blockSize);
        for (const auto meta : midi)
            if ((meta.data[0] & 0xf0) == 0x90 && meta.data[2] > 0)
                run.noteOns.push_back(at + meta.samplePosition);
        head.advance(blockSize);
    }
    p.releaseResources();
    return run;
}
} // namespace

TEST(HostLv2, FollowsAHostThatSendsItsPositionSeldomOrWithoutTheBeat)
{
    struct Case
    {
        const char* host;
        bool onChangesOnly;
        bool withBeat;
    };
    const Case cases[] = {
        { "every block, with the beat", false, true },
        { "on changes only, with the beat", true, true },
        { "every block, frame and bar only", false, false },
        { "on changes only, frame and bar only", true, false },
    };
    // The groove's steps within a bar that play something (parts 1-3 and S1).
    const std::vector<int> steps { 0, 2, 3, 4, 6, 7, 8, 10, 12, 14 };
    std::vector<float> reference;
    for (const auto& c : cases)
    {
        Lv2TransportHead head;
        head.daw.sampleRate = 48000.0;
        head.onChangesOnly = c.onChangesOnly;
        head.withBeat = c.withBeat;
        const auto run = lv2GrooveRun(head, 512);
        ASSERT_FALSE(run.left.empty()) << c.host;

        // Every note starts on its step's exact sample (6000 samples a
        // sixteenth), on the same steps in each of the eight bars.
        std::vector<int> heard;
        for (const auto at : run.noteOns)
        {
            EXPECT_EQ(at % 6000, 0) << c.host << ": a note at sample " << at;
            const int step = static_cast<int>(at / 6000);
            if (heard.empty() || heard.back() != step)
                heard.push_back(step);
        }
        std::vector<int> expected;
        for (int bar = 0; bar < 8; ++bar)
            for (const int s : steps)
                expected.push_back(bar * 16 + s);
        EXPECT_EQ(heard, expected) << c.host;

        // And it sounds as with a position in every block.
        if (reference.empty())
            reference = run.left;
        else
            EXPECT_TRUE(run.left == reference) << c.host;
    }
}
