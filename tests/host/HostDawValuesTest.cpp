// What a DAW sees of the instrument's values through the built bundles: a
// value the instrument narrows comes back to the host as the value it holds,
// and a document the instrument refuses leaves the values the host set.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostedBundle.h"
#include "state/StateSupport.h"
#include "support/MessagePump.h"

#include <chrono>

using kiv::test::PluginFormat;

namespace
{
class HostDawValues : public ::testing::TestWithParam<PluginFormat>
{
protected:
    void SetUp() override
    {
        hosted = kiv::test::loadBundle(GetParam(), 48000.0, 512);
        ASSERT_NE(hosted.instance, nullptr) << hosted.error;
        hosted.instance->prepareToPlay(48000.0, 512);
    }
    void TearDown() override
    {
        if (hosted.instance != nullptr)
            hosted.instance->releaseResources();
    }

    juce::AudioProcessorParameter& parameter(const juce::String& id)
    {
        auto* p = kiv::test::parameterWithId(GetParam(), *hosted.instance, id);
        EXPECT_NE(p, nullptr) << id;
        return p != nullptr ? *p : *hosted.instance->getParameters().getFirst();
    }

    // One block as a host runs it: the LV2 wrapper hands the plug-in's own
    // parameter changes back to the host at the end of a block.
    void block()
    {
        juce::AudioBuffer<float> buffer(hosted.instance->getTotalNumOutputChannels(), 512);
        buffer.clear();
        juce::MidiBuffer midi;
        hosted.instance->processBlock(buffer, midi);
    }

    kiv::test::HostedPlugin hosted;
};
INSTANTIATE_TEST_SUITE_P(Formats, HostDawValues, ::testing::Values(PluginFormat::Vst3, PluginFormat::Lv2),
                         [](const auto& p) { return std::string(kiv::test::nameOf(p.param)); });
} // namespace

TEST_P(HostDawValues, ANarrowedSynthValueComesBackAsTheValueThePartHolds)
{
    auto& mode = parameter("synth1mode");
    auto& wave = parameter("synth1wave");
    mode.setValueNotifyingHost(8.0f / 15.0f); // waves 0..1
    block();
    wave.setValueNotifyingHost(0.5f);
    block();

    // The instrument tells the host from its message thread, this one.
    const float held = 1.0f / 76.0f;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::abs(wave.getValue() - held) > 1.0e-5f && std::chrono::steady_clock::now() < deadline)
    {
        juce::dispatchNextMessageOnSystemQueue(false);
        block();
    }
    EXPECT_NEAR(wave.getValue(), held, 1.0e-5f);
    EXPECT_EQ(wave.getText(wave.getValue(), 100), wave.getText(held, 100));
    // The mode the host set is taken as it is and stays.
    EXPECT_NEAR(mode.getValue(), 8.0f / 15.0f, 1.0e-5f);
}

TEST_P(HostDawValues, ARefusedDocumentLeavesTheHostsValuesAndTheContent)
{
    auto& p = *hosted.instance;
    // Content of its own first (a pattern step, a song, a tempo), then values
    // the host sets over it, as a DAW does from its project.
    const auto distinct = kiv::test::editedDocument(
        [](juce::ValueTree& t)
        {
            t.setProperty("bpm", 97, nullptr);
            t.getChild(3).setProperty("s5", true, nullptr);
        });
    juce::MemoryBlock hostState;
    p.getStateInformation(hostState);
    const auto withDistinct = kiv::test::withDocument(GetParam(), hostState, distinct);
    p.setStateInformation(withDistinct.getData(), static_cast<int>(withDistinct.getSize()));
    block();
    struct HostValue
    {
        const char* id;
        float value;
    };
    const HostValue set[] = {
        { "master", 0.3f }, { "tempo", 0.25f }, { "drum2Mute", 1.0f }, { "synth1cutoff", 100.0f / 127.0f }
    };
    for (const auto& v : set)
    {
        parameter(v.id).setValueNotifyingHost(v.value);
        block();
    }
    juce::MemoryBlock before;
    p.getStateInformation(before);
    const auto documentBefore = kiv::test::documentIn(GetParam(), before);
    ASSERT_GT(documentBefore.getSize(), 4000000u);

    const auto valid = kiv::test::editedDocument([](juce::ValueTree&) {});
    const auto edited = [](const std::function<void(juce::ValueTree&)>& edit)
    { return kiv::test::editedDocument(edit); };
    struct Refused
    {
        const char* name;
        juce::MemoryBlock document;
    };
    const std::vector<Refused> refused = {
        { "version 6", edited([](auto& t) { t.setProperty("version", 6, nullptr); }) },
        { "13 parts", edited([](auto& t) { t.removeChild(13, nullptr); }) },
        { "pattern mute out of range",
          edited([](auto& t) { t.getChildWithName("PatternMutes").setProperty("p3", 16384, nullptr); }) },
        { "synth patch version 2",
          edited([](auto& t) { t.getChild(9).getChildWithName("SynthPatch").setProperty("version", 2, nullptr); }) },
        { "cut in half", juce::MemoryBlock(valid.getData(), valid.getSize() / 2) },
        { "not a document", juce::MemoryBlock("not a value tree at all", 23) },
    };
    for (const auto& r : refused)
    {
        SCOPED_TRACE(r.name);
        const auto bad = kiv::test::withDocument(GetParam(), before, r.document);
        ASSERT_GT(bad.getSize(), 0u);
        p.setStateInformation(bad.getData(), static_cast<int>(bad.getSize()));
        block();
        for (const auto& v : set)
            EXPECT_NEAR(parameter(v.id).getValue(), v.value, 1.0e-5f) << v.id;
        juce::MemoryBlock after;
        p.getStateInformation(after);
        const auto documentAfter = kiv::test::documentIn(GetParam(), after);
        EXPECT_TRUE(documentAfter == documentBefore)
            << kiv::test::firstDifference(kiv::test::treeOf(documentBefore), kiv::test::treeOf(documentAfter));
    }
}
