// Loads the built plug-in bundles through JUCE's VST3 and LV2 hosting and
// checks what a host sees of them.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "core/PartNames.h"
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <vector>

#include "host/HostedBundle.h"
#include "state/StateSupport.h"
#include "support/DawPlayHead.h"
#include "support/StereoWav.h"

using kiv::test::HostedPlugin;
using kiv::test::PluginFormat;

namespace
{
using Set = juce::AudioChannelSet;

juce::AudioProcessor::BusesLayout layout(Set in, Set main, Set second)
{
    juce::AudioProcessor::BusesLayout l;
    l.inputBuses.add(in);
    l.outputBuses.add(main);
    l.outputBuses.add(second);
    // The parts' own outputs off.
    for (int part = 0; part < 14; ++part)
        l.outputBuses.add(Set::disabled());
    return l;
}

// Main, Individual 3/4 and every part's own output in `each`, but part
// `odd` (none: -1) in `oddSet`.
juce::AudioProcessor::BusesLayout everyOutput(Set each, int odd, Set oddSet)
{
    auto l = layout(Set::disabled(), Set::stereo(), each);
    for (int part = 0; part < 14; ++part)
        l.outputBuses.getReference(2 + part) = part == odd ? oddSet : each;
    return l;
}

// Every test here runs once through each plug-in format.
class HostBundle : public ::testing::TestWithParam<PluginFormat>
{
protected:
    HostedPlugin load(double rate = 44100.0, int block = 512) const
    {
        auto hosted = kiv::test::loadBundle(GetParam(), rate, block);
        EXPECT_NE(hosted.instance, nullptr) << "could not load the " << GetParam() << " bundle: " << hosted.error;
        return hosted;
    }
};

INSTANTIATE_TEST_SUITE_P(Formats, HostBundle, ::testing::Values(PluginFormat::Vst3, PluginFormat::Lv2),
                         [](const auto& p) { return std::string(kiv::test::nameOf(p.param)); });

// The same checks through VST3 only, where a host can ask for bus layouts and
// the wrapper adds parameters of its own.
class HostTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        hosted = kiv::test::loadBundle(PluginFormat::Vst3);
        ASSERT_NE(hosted.instance, nullptr) << "could not load " << KIV_VST3_BUNDLE;
    }
    HostedPlugin hosted;
};
} // namespace

TEST_P(HostBundle, ReportsIdentity)
{
    const auto hosted = load();
    ASSERT_NE(hosted.instance, nullptr);
    const auto& d = hosted.description;
    EXPECT_EQ(d.name, "KIV Studio");
    EXPECT_EQ(d.manufacturerName, "Brindle Audio");
    EXPECT_TRUE(d.isInstrument);
    EXPECT_TRUE(d.category.contains("Instrument"));
    if (GetParam() == PluginFormat::Vst3)
    {
        EXPECT_EQ(d.version, "0.2.0");
        EXPECT_TRUE(d.category.contains("Synth"));
    }
    else
    {
        // JUCE's LV2 host reports no version; the bundle's Turtle check reads it.
        EXPECT_EQ(d.fileOrIdentifier, kiv::test::kLv2Uri);
    }

    auto& p = *hosted.instance;
    EXPECT_EQ(p.getName(), "KIV Studio");
    EXPECT_TRUE(p.acceptsMidi());
    EXPECT_TRUE(p.producesMidi());
    // JUCE's VST3 wrapper publishes a program list only for more than one
    // program, so a host sees none there; LV2 sees it as one preset.
    EXPECT_LE(p.getNumPrograms(), 1);
    if (p.getNumPrograms() == 1)
    {
        EXPECT_EQ(p.getProgramName(0), "Pattern 01");
    }
}

TEST_P(HostBundle, DeclaresItsBuses)
{
    const auto hosted = load();
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    ASSERT_EQ(p.getBusCount(true), 1);
    // VST3 adds an output per part, off until the host asks for it; JUCE's
    // LV2 wrapper can turn no bus off, so LV2 keeps the two pairs.
    ASSERT_EQ(p.getBusCount(false), GetParam() == PluginFormat::Vst3 ? 16 : 2);
    for (int part = 0; part < p.getBusCount(false) - 2; ++part)
    {
        const auto* own = p.getBus(false, 2 + part);
        EXPECT_EQ(own->getName(), kiv::core::kPartNames[static_cast<std::size_t>(part)]);
        EXPECT_EQ(own->getDefaultLayout(), Set::stereo());
        EXPECT_FALSE(own->isEnabled());
    }
    // What a host that never asks gets: Main only, as before.
    if (GetParam() == PluginFormat::Vst3)
    {
        EXPECT_EQ(p.getTotalNumOutputChannels(), 2);
    }

    const auto* in = p.getBus(true, 0);
    EXPECT_EQ(in->getName(), "Audio In");
    EXPECT_EQ(in->getDefaultLayout(), Set::mono());
    // The LV2 bundle asks the host to connect its audio input (see
    // cmake/KivLv2Turtle.cmake), so an LV2 host starts with it on.
    EXPECT_EQ(in->isEnabled(), GetParam() == PluginFormat::Lv2);

    const auto* main = p.getBus(false, 0);
    EXPECT_EQ(main->getName(), "Main L/R");
    EXPECT_EQ(main->getCurrentLayout(), Set::stereo());
    EXPECT_TRUE(main->isEnabled());

    const auto* second = p.getBus(false, 1);
    EXPECT_EQ(second->getName(), "Individual 3/4");
    EXPECT_EQ(second->getDefaultLayout(), Set::stereo());
    EXPECT_FALSE(second->isEnabled());
}

TEST_F(HostTest, AcceptsOnlyTheSupportedLayouts)
{
    auto& p = *hosted.instance;
    struct Case
    {
        const char* what;
        juce::AudioProcessor::BusesLayout l;
        bool accepted;
    };
    const Case cases[] = {
        { "mono main output", layout(Set::disabled(), Set::mono(), Set::disabled()), false },
        { "stereo input", layout(Set::stereo(), Set::stereo(), Set::disabled()), false },
        { "mono second output", layout(Set::disabled(), Set::stereo(), Set::mono()), false },
        { "main stereo only", layout(Set::disabled(), Set::stereo(), Set::disabled()), true },
        { "mono in, both outputs stereo", layout(Set::mono(), Set::stereo(), Set::stereo()), true },
        { "every output stereo", everyOutput(Set::stereo(), -1, Set::stereo()), true },
        { "every output, one part's off", everyOutput(Set::stereo(), 6, Set::disabled()), true },
        { "every output, one part's mono", everyOutput(Set::stereo(), 13, Set::mono()), false },
        { "every output, one part's 5.1", everyOutput(Set::stereo(), 0, Set::create5point1()), false },
    };
    for (const auto& c : cases)
        EXPECT_EQ(p.checkBusesLayoutSupported(c.l), c.accepted) << c.what;

    // A host that asks for a refused layout through the plug-in interface is told no.
    EXPECT_FALSE(p.setBusesLayout(layout(Set::disabled(), Set::mono(), Set::disabled())));
    EXPECT_TRUE(p.setBusesLayout(layout(Set::mono(), Set::stereo(), Set::stereo())));
}

TEST_P(HostBundle, EveryBlockSizeAndRateStaysFinite)
{
    for (double rate : { 44100.0, 48000.0, 96000.0 })
    {
        auto hosted = load(rate, 4096);
        ASSERT_NE(hosted.instance, nullptr);
        auto& p = *hosted.instance;
        for (int block : { 1, 64, 512, 4096 })
        {
            p.prepareToPlay(rate, block);
            juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), block);
            juce::MidiBuffer midi;
            for (int i = 0; i < 8; ++i)
            {
                buffer.clear();
                p.processBlock(buffer, midi);
                for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
                    for (int s = 0; s < block; ++s)
                        ASSERT_TRUE(std::isfinite(buffer.getSample(ch, s))) << "rate " << rate << " block " << block;
            }
            p.releaseResources();
        }
    }
}

namespace
{
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override { return info; }
    PositionInfo info;
};
} // namespace

TEST_P(HostBundle, TheDefaultGroovePlaysWhenTheHostTransportRuns)
{
    auto hosted = load(48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    PlayingHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(120.0);
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, 512);

    const int blocks = 200;
    juce::AudioBuffer<float> song(1, blocks * 512);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    const auto play = [&](int first, int count)
    {
        for (int i = first; i < first + count; ++i)
        {
            head.info.setPpqPosition(i * 512.0 * 120.0 / (60.0 * 48000.0));
            head.info.setTimeInSamples(static_cast<juce::int64>(i) * 512);
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
            if (i < blocks)
                song.copyFrom(0, i * 512, buffer, 0, 0, 512);
        }
    };
    play(0, blocks);

    const auto peakOf = [&](int from, int to) { return song.getMagnitude(0, from, to - from); };
    // Parts 0-2 sound together on every other sixteenth: 12000 samples apart
    // at 120 bpm, each starting from silence (a stand-in tone starts at phase 0).
    for (int k = 0; k < 8; ++k)
    {
        const int start = k * 12000;
        const float ringing = k == 0 ? 0.0f : peakOf(start - 64, start);
        EXPECT_GT(peakOf(start + 1, start + 64), 5.0f * ringing + 0.001f) << "hit " << k;
    }

    // A stopped transport stays silent once the last hits have died away.
    head.info.setIsPlaying(false);
    play(blocks, 80);
    buffer.clear();
    p.processBlock(buffer, midi);
    EXPECT_EQ(buffer.getMagnitude(0, 0, 512), 0.0f);
    p.releaseResources();
}

TEST_P(HostBundle, ADawsRoundedPositionsSoundLikeAnExactPlayHead)
{
    // The DAW this was first heard in: 90 bpm, 512-sample blocks, positions
    // rounded to 1/1920 quarter, an exact sample position. Through the plug-in
    // boundary the groove must come out exactly as with an exact play head.
    const auto render = [this](double ticksPerQuarter)
    {
        auto hosted = load(48000.0, 512);
        std::vector<float> out;
        if (hosted.instance == nullptr)
            return out;
        auto& p = *hosted.instance;
        kiv::test::DawPlayHead head;
        head.startBpm = head.endBpm = 90.0;
        head.ticksPerQuarter = ticksPerQuarter;
        p.setPlayHead(&head);
        p.prepareToPlay(48000.0, 512);
        juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < 250; ++i)
        {
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
            head.advance(512);
        }
        p.releaseResources();
        return out;
    };
    const auto exact = render(0.0);
    const auto rounded = render(1920.0);
    ASSERT_EQ(exact.size(), rounded.size());
    EXPECT_GT(*std::max_element(exact.begin(), exact.end()), 0.01f);
    EXPECT_EQ(rounded, exact);
}

TEST_P(HostBundle, AProjectSavedInOneInstanceRestoresInAnother)
{
    // As a DAW saves a project and opens it again: the state goes out through
    // the plug-in boundary from one instance and comes back into a new one.
    auto first = load(48000.0, 512);
    auto second = load(48000.0, 512);
    ASSERT_NE(first.instance, nullptr);
    ASSERT_NE(second.instance, nullptr);
    auto& a = *first.instance;
    auto& b = *second.instance;
    a.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(a.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    KIVStudioProcessor reference;
    const auto& ours = reference.getParameters();
    ASSERT_EQ(ours.size(), 287);
    for (int i = 0; i < ours.size(); ++i)
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(ours[i])->getParameterID();
        auto* hostParameter = kiv::test::parameterWithId(GetParam(), a, id);
        ASSERT_NE(hostParameter, nullptr) << id;
        hostParameter->setValueNotifyingHost(static_cast<float>((i * 37) % 101) / 100.0f);
        // JUCE's LV2 host passes the changes queued before a block in its own
        // order; one change a block keeps the instrument's order in both formats.
        a.processBlock(buffer, midi);
    }

    juce::MemoryBlock saved;
    a.getStateInformation(saved);
    const auto document = kiv::test::documentIn(GetParam(), saved);
    ASSERT_GT(document.getSize(), 4000000u);
    EXPECT_FALSE(document == kiv::test::saveState(reference)) << "the host's parameter values are in the document";

    b.setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    juce::MemoryBlock again;
    b.getStateInformation(again);
    const auto restored = kiv::test::documentIn(GetParam(), again);
    EXPECT_EQ(restored.getSize(), document.getSize());
    EXPECT_TRUE(restored == document) << kiv::test::firstDifference(kiv::test::treeOf(document),
                                                                    kiv::test::treeOf(restored));
    a.releaseResources();
}

TEST_P(HostBundle, SeesEveryParameterUnderItsId)
{
    const auto hosted = load();
    ASSERT_NE(hosted.instance, nullptr);
    KIVStudioProcessor reference;
    for (auto* parameter : reference.getParameters())
    {
        const auto id = dynamic_cast<juce::AudioProcessorParameterWithID*>(parameter)->getParameterID();
        const auto* hostParameter = kiv::test::parameterWithId(GetParam(), *hosted.instance, id);
        ASSERT_NE(hostParameter, nullptr) << id;
        EXPECT_EQ(hostParameter->getName(100), parameter->getName(100)) << id;
        EXPECT_TRUE(hostParameter->isAutomatable()) << id;
        // LV2 hands defaults over as Turtle text with six digits.
        EXPECT_NEAR(hostParameter->getValue(), parameter->getValue(), 1.0e-6) << id;
    }
}

namespace
{
void runOneBlock(juce::AudioProcessor& p)
{
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    buffer.clear();
    p.processBlock(buffer, midi);
}
} // namespace

TEST_F(HostTest, SeesTheInstrumentsParametersFirstThenTheWrappersOwn)
{
    auto& p = *hosted.instance;
    const auto& all = p.getParameters();
    ASSERT_GT(all.size(), 287);

    struct Row
    {
        int index;
        const char* id;
        const char* name;
    };
    const Row rows[] = {
        { 0, "master", "Master Volume" },
        { 4, "tempo", "Tempo" },
        { 16, "fxChain12", "FX Chain 1-2" },
        { 18, "drum1Level", "Drum 1 Level" },
        { 161, "drum9ModSync", "Drum 9 Mod Sync" },
        { 171, "synth1cutoff", "Synth 1 cutoff" },
        { 286, "synth5modBpmSync", "Synth 5 modBpmSync" },
    };
    for (const auto& row : rows)
    {
        const auto* param = dynamic_cast<juce::HostedAudioProcessorParameter*>(all[row.index]);
        ASSERT_NE(param, nullptr) << row.id;
        EXPECT_EQ(param, kiv::test::parameterWithId(PluginFormat::Vst3, p, row.id)) << row.id;
        EXPECT_EQ(param->getName(100), row.name) << row.id;
        EXPECT_TRUE(param->isAutomatable()) << row.id;
    }
    for (int i = 0; i < 287; ++i)
        EXPECT_NE(all[i], p.getBypassParameter()) << i;

    // The wrapper's bypass comes next, then its MIDI controller stand-ins.
    EXPECT_EQ(all[287], p.getBypassParameter());
    EXPECT_EQ(all[287]->getName(100), "Bypass");
    for (int i = 288; i < all.size(); ++i)
        EXPECT_TRUE(all[i]->getName(100).startsWith("MIDI CC")) << i;
}

TEST_F(HostTest, TempoAutomationReachesThePanelTempo)
{
    auto& p = *hosted.instance;
    const auto& all = p.getParameters();
    ASSERT_GT(all.size(), 287);
    p.prepareToPlay(44100.0, 512);

    // A tempo-synced delay makes the reported tail depend on the tempo, which
    // shows what the instrument really holds behind the normalised values.
    all[7]->setValueNotifyingHost(1.0f / 15.0f); // fx1Type: tempo delay
    all[8]->setValueNotifyingHost(64.0f / 127.0f);
    all[9]->setValueNotifyingHost(64.0f / 127.0f);
    all[4]->setValueNotifyingHost(0.5f);
    runOneBlock(p);

    EXPECT_FLOAT_EQ(all[4]->getValue(), 0.5f);
    EXPECT_EQ(all[4]->getText(all[4]->getValue(), 100), "160 bpm");

    KIVStudioProcessor reference;
    reference.settings.fxType[0] = 1;
    reference.settings.fxEdit1[0] = 64;
    reference.settings.fxEdit2[0] = 64;
    auto tailAt = [&reference](int bpm)
    {
        reference.settings.bpm = bpm;
        return reference.getTailLengthSeconds();
    };
    const double samplesPerSecond = 44100.0;
    EXPECT_NEAR(p.getTailLengthSeconds(), tailAt(160), 1.0 / samplesPerSecond);
    EXPECT_GT(std::abs(tailAt(159) - tailAt(160)), 10.0 / samplesPerSecond);
    EXPECT_GT(std::abs(tailAt(161) - tailAt(160)), 10.0 / samplesPerSecond);
    p.releaseResources();
}

TEST_F(HostTest, ParameterTextsReadAsTheInstrumentHoldsThem)
{
    const auto& all = hosted.instance->getParameters();
    ASSERT_GT(all.size(), 287);
    auto* tempo = all[4];
    EXPECT_EQ(tempo->getText(108.0f / 280.0f, 100), "128 bpm");
    EXPECT_EQ(tempo->getLabel(), "bpm");
    EXPECT_FLOAT_EQ(tempo->getValueForText("140 bpm"), 120.0f / 280.0f);
    // master, drum1Pan, fx1Type, synth1mode, synth1FxSend
    EXPECT_EQ(all[0]->getText(1.0f, 100), "0.0 dB");
    EXPECT_EQ(all[19]->getText(0.25f, 100), "L32");
    EXPECT_EQ(all[7]->getText(9.0f / 15.0f, 100), "Pitch shifter");
    EXPECT_EQ(all[166]->getText(2.0f / 15.0f, 100), "Chord");
    EXPECT_EQ(all[165]->getText(1.0f, 100), "On");
}

TEST_P(HostBundle, MidiNotesOnTheDrumAndSynthChannelsPlayTheirParts)
{
    auto hosted = load(48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);

    const auto loudestAfter = [&](const juce::MidiMessage& message)
    {
        float loudest = 0.0f;
        for (int i = 0; i < 8; ++i)
        {
            juce::MidiBuffer midi;
            if (i == 0)
                midi.addEvent(message, 0);
            buffer.clear();
            p.processBlock(buffer, midi);
            loudest = std::max(loudest, buffer.getMagnitude(0, 0, 512));
        }
        return loudest;
    };
    const auto settle = [&]
    {
        for (int i = 0; i < 120; ++i)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            p.processBlock(buffer, midi);
        }
    };

    EXPECT_EQ(loudestAfter(juce::MidiMessage::noteOn(10, 37, 0.8f)), 0.0f) << "note 37 is no drum part's";
    EXPECT_GT(loudestAfter(juce::MidiMessage::noteOn(10, 36, 0.8f)), 0.01f) << "the first drum part";
    settle();
    EXPECT_GT(loudestAfter(juce::MidiMessage::noteOn(1, 60, 0.8f)), 0.01f) << "S1";
    p.releaseResources();
}

TEST_P(HostBundle, ANewInstancePlaysTheInstalledFactoryKit)
{
    const auto kit = kiv::test::testHome() / ".local/share/KIV Studio/Factory Kit";
    std::filesystem::create_directories(kit);
    // Slot 1 (the first drum part's): a 1 kHz square, unlike its 55 Hz stand-in tone.
    std::vector<std::int16_t> frames;
    for (int i = 0; i < 48000; ++i)
    {
        const std::int16_t v = ((i / 24) % 2) != 0 ? 12000 : -12000;
        frames.push_back(v);
        frames.push_back(v);
    }
    kiv::test::writeStereoWav(kit / "001.wav", frames, 48000);

    auto hosted = load(48000.0, 4800);
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    p.prepareToPlay(48000.0, 4800);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 4800);

    // The kit loads in the background; hits sound as tones until it is there.
    double rate = 0.0;
    const bool heard = kiv::test::waitFor(
        [&]
        {
            juce::MidiBuffer midi;
            midi.addEvent(juce::MidiMessage::noteOn(10, 36, 0.8f), 0);
            buffer.clear();
            p.processBlock(buffer, midi);
            int crossings = 0;
            for (int i = 101; i < 4800; ++i)
                if (buffer.getSample(0, i - 1) < 0.0f && buffer.getSample(0, i) >= 0.0f)
                    ++crossings;
            rate = crossings * 48000.0 / 4700.0;
            return rate > 900.0;
        });
    EXPECT_TRUE(heard) << "last crossing rate " << rate;
    p.releaseResources();
    hosted.instance.reset();
}

// The editor as a host opens it: created while blocks run, resized through the
// host's window within the editor's limits, and closed again.
TEST_F(HostTest, OpensResizesAndClosesTheEditor)
{
    auto& p = *hosted.instance;
    ASSERT_TRUE(p.hasEditor());
    p.prepareToPlay(44100.0, 512);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    const auto play = [&](int blocks)
    {
        for (int i = 0; i < blocks; ++i)
        {
            juce::MidiBuffer midi;
            buffer.clear();
            p.processBlock(buffer, midi);
        }
    };
    for (int round = 0; round < 2; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor(p.createEditorIfNeeded());
        ASSERT_NE(editor, nullptr);
        EXPECT_EQ(editor->getWidth(), 1280);
        EXPECT_EQ(editor->getHeight(), 940);
        play(4);
        editor->setSize(1000, 760);
        EXPECT_EQ(editor->getWidth(), 1000);
        EXPECT_EQ(editor->getHeight(), 760);
        play(4);
        editor.reset();
        EXPECT_EQ(p.getActiveEditor(), nullptr);
    }
    p.releaseResources();
}

namespace
{
// The default groove (parts 1, 2, 3 and S1) with every part asking for its
// own output, for two bars of the host's transport: the loudest sample of
// each output bus the host has on (-1 for one it has off).
std::vector<float> grooveOnOwnOutputs(juce::AudioProcessor& p, PluginFormat format)
{
    KIVStudioProcessor routed;
    for (int part = 0; part < kiv::core::kParts; ++part)
        routed.settings.ownBus[part] = true;
    juce::MemoryBlock hostState;
    p.getStateInformation(hostState);
    const auto state = kiv::test::withDocument(format, hostState, kiv::test::saveState(routed));
    p.setStateInformation(state.getData(), static_cast<int>(state.getSize()));

    PlayingHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(120.0);
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, 512);
    std::vector<float> loudest(static_cast<std::size_t>(p.getBusCount(false)), 0.0f);
    juce::AudioBuffer<float> buffer(std::max(p.getTotalNumOutputChannels(), p.getTotalNumInputChannels()), 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 200; ++i)
    {
        head.info.setPpqPosition(i * 512.0 * 120.0 / (60.0 * 48000.0));
        head.info.setTimeInSamples(static_cast<juce::int64>(i) * 512);
        buffer.clear();
        midi.clear();
        p.processBlock(buffer, midi);
        for (int bus = 0; bus < p.getBusCount(false); ++bus)
        {
            auto& peak = loudest[static_cast<std::size_t>(bus)];
            if (! p.getBus(false, bus)->isEnabled())
            {
                peak = -1.0f;
                continue;
            }
            const int first = p.getChannelIndexInProcessBlockBuffer(false, bus, 0);
            peak = std::max({ peak, buffer.getMagnitude(first, 0, 512), buffer.getMagnitude(first + 1, 0, 512) });
        }
    }
    p.releaseResources();
    p.setPlayHead(nullptr);
    return loudest;
}
} // namespace

TEST_P(HostBundle, EachPartPlaysOnItsOwnOutputWhileTheHostHasItOnAndOnMainOtherwise)
{
    auto hosted = load(48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    const bool grooveParts[14] = { true, true, true, false, false, false, false, false, false, true };

    // LV2 has no outputs of the parts: everything plays on Main.
    if (GetParam() == PluginFormat::Lv2)
    {
        const auto loudest = grooveOnOwnOutputs(p, GetParam());
        EXPECT_GT(loudest[0], 0.01f);
        return;
    }

    // Every output on: each part of the groove on its own, nothing on Main
    // (the effects stay there and nothing feeds them), silence elsewhere.
    ASSERT_TRUE(p.setBusesLayout(everyOutput(Set::stereo(), -1, Set::stereo())));
    auto loudest = grooveOnOwnOutputs(p, GetParam());
    ASSERT_EQ(loudest.size(), 16u);
    EXPECT_EQ(loudest[0], 0.0f) << "Main";
    EXPECT_EQ(loudest[1], 0.0f) << "Individual 3/4";
    for (int part = 0; part < 14; ++part)
    {
        const float peak = loudest[static_cast<std::size_t>(2 + part)];
        if (grooveParts[part])
            EXPECT_GT(peak, 0.01f) << "part " << kiv::core::kPartNames[static_cast<std::size_t>(part)];
        else
            EXPECT_EQ(peak, 0.0f) << "part " << kiv::core::kPartNames[static_cast<std::size_t>(part)];
    }
    const float ownOfPart2 = loudest[3];

    // The host turns part 2's own output off: part 2 plays on Main instead,
    // as loud as on its own (its level and pan are the same; Main adds the
    // master volume), and the other parts stay where they were.
    ASSERT_TRUE(p.setBusesLayout(everyOutput(Set::stereo(), 1, Set::disabled())));
    loudest = grooveOnOwnOutputs(p, GetParam());
    EXPECT_GT(loudest[0], 0.01f) << "Main";
    EXPECT_EQ(loudest[3], -1.0f);
    for (int part : { 0, 2, 9 })
        EXPECT_GT(loudest[static_cast<std::size_t>(2 + part)], 0.01f) << "part " << part;
    EXPECT_NEAR(loudest[0], ownOfPart2 * 0.8f * 0.35f, 1e-4f);
}

TEST_P(HostBundle, ABypassedInstrumentIsSilentWhateverItsInputAndEndsItsNotes)
{
    auto hosted = load(48000.0, 512);
    ASSERT_NE(hosted.instance, nullptr);
    auto& p = *hosted.instance;
    // The audio input on, as an LV2 host has it.
    if (GetParam() == PluginFormat::Vst3)
    {
        ASSERT_TRUE(p.setBusesLayout(layout(Set::mono(), Set::stereo(), Set::disabled())));
    }
    ASSERT_EQ(p.getTotalNumInputChannels(), 1);
    auto* bypass = p.getBypassParameter();
    ASSERT_NE(bypass, nullptr);
    PlayingHead head;
    head.info.setIsPlaying(true);
    head.info.setBpm(120.0);
    p.setPlayHead(&head);
    p.prepareToPlay(48000.0, 512);

    juce::AudioBuffer<float> buffer(std::max(p.getTotalNumOutputChannels(), 1), 512);
    std::vector<juce::MidiMessage> sent;
    const auto run = [&](int block, bool bypassed)
    {
        head.info.setPpqPosition(block * 512.0 * 120.0 / (60.0 * 48000.0));
        head.info.setTimeInSamples(static_cast<juce::int64>(block) * 512);
        // The input: NaN, infinities and the largest floats in turn.
        const float hostile[] = { std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(),
                                  -std::numeric_limits<float>::infinity(),
                                  3.0e38f,
                                  -3.4e38f,
                                  1.0f };
        for (int ch = 0; ch < buffer.getNumChannels(); ++ch)
            for (int s = 0; s < 512; ++s)
                buffer.setSample(ch, s, hostile[(s + ch) % 6]);
        juce::MidiBuffer midi;
        // As a DAW bypasses: through the host's bypass parameter (VST3's
        // "Bypass", LV2's enabled port).
        bypass->setValueNotifyingHost(bypassed ? 1.0f : 0.0f);
        if (bypassed)
        {
            p.processBlockBypassed(buffer, midi);
        }
        else
        {
            buffer.clear();
            p.processBlock(buffer, midi);
        }
        sent.clear();
        for (const auto meta : midi)
            sent.push_back(meta.getMessage());
    };

    // The default groove starts S1's note on the first sample; it is still on
    // (for 4500 samples) when the host bypasses the instrument.
    run(0, false);
    ASSERT_TRUE(
        std::any_of(sent.begin(), sent.end(), [](const auto& m) { return m.isNoteOn() && m.getChannel() == 1; }));
    run(1, false);
    run(2, true);
    EXPECT_TRUE(std::any_of(sent.begin(), sent.end(),
                            [](const auto& m)
                            { return m.isNoteOff() && m.getChannel() == 1 && m.getNoteNumber() == 60; }))
        << "S1's note ends when the bypass starts";
    for (int block = 2; block < 40; ++block)
    {
        run(block, true);
        for (int ch = 0; ch < p.getTotalNumOutputChannels(); ++ch)
            for (int s = 0; s < 512; ++s)
                ASSERT_EQ(buffer.getSample(ch, s), 0.0f) << "block " << block << " channel " << ch << " sample " << s;
        EXPECT_TRUE(std::none_of(sent.begin(), sent.end(), [](const auto& m) { return m.isNoteOn(); }))
            << "block " << block;
    }
    // Back in the signal path, the groove plays on.
    float loudest = 0.0f;
    for (int block = 40; block < 80; ++block)
    {
        run(block, false);
        loudest = std::max(loudest, buffer.getMagnitude(0, 0, 512));
    }
    EXPECT_GT(loudest, 0.01f);
    p.releaseResources();
}
