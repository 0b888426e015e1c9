// One document, two plug-in formats: what the LV2 build saves plays in the
// VST3 build exactly as what the VST3 build saves itself, and both builds
// bounce it alike, each started right after the project opens.
#include <gtest/gtest.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include "host/HostedBundle.h"
#include "plugin/KIVStudioProcessor.h"
#include "state/StateSupport.h"
#include "support/DawPlayHead.h"
#include "support/KitFolder.h"

#include <filesystem>
#include <vector>

using kiv::test::PluginFormat;

namespace
{
// Opens `document` in a new instance of `format` as a host opens a project.
kiv::test::HostedPlugin formatParityOpen(PluginFormat format, const juce::MemoryBlock& document)
{
    auto hosted = kiv::test::loadBundle(format, 48000.0, 512);
    if (hosted.instance == nullptr)
        return hosted;
    auto& p = *hosted.instance;
    juce::MemoryBlock state;
    p.getStateInformation(state);
    const auto opened = kiv::test::withDocument(format, state, document);
    p.setStateInformation(opened.getData(), static_cast<int>(opened.getSize()));
    return hosted;
}

// The document as an instance of `format` saves it after opening `document`
// and playing a few blocks.
juce::MemoryBlock formatParityResave(PluginFormat format, const juce::MemoryBlock& document)
{
    auto hosted = formatParityOpen(format, document);
    if (hosted.instance == nullptr)
        return {};
    auto& p = *hosted.instance;
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    for (int i = 0; i < 4; ++i)
        p.processBlock(buffer, midi);
    juce::MemoryBlock state;
    p.getStateInformation(state);
    p.releaseResources();
    return kiv::test::documentIn(format, state);
}

// Two seconds of `format` bouncing `document` from the top, offline, started
// as soon as it is open.
std::vector<float> formatParityBounce(PluginFormat format, const juce::MemoryBlock& document)
{
    auto hosted = formatParityOpen(format, document);
    std::vector<float> out;
    if (hosted.instance == nullptr)
        return out;
    auto& p = *hosted.instance;
    kiv::test::DawPlayHead head;
    p.setPlayHead(&head);
    p.setNonRealtime(true);
    p.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(p.getTotalNumOutputChannels(), 512);
    for (int i = 0; i < 188; ++i)
    {
        juce::MidiBuffer midi;
        buffer.clear();
        p.processBlock(buffer, midi);
        for (int ch = 0; ch < 2; ++ch)
            out.insert(out.end(), buffer.getReadPointer(ch), buffer.getReadPointer(ch) + 512);
        head.advance(512);
    }
    p.releaseResources();
    return out;
}
} // namespace

TEST(HostFormatParity, ADocumentSavedByEitherFormatPlaysTheSame)
{
    // A project on a drum folder, with every host parameter moved through VST3.
    const auto kit = kiv::test::kitWith("kiv-format-parity-kit", 9, 20000);
    KIVStudioProcessor author;
    author.loadDrumFolder(kit.string());
    auto made = formatParityOpen(PluginFormat::Vst3, kiv::test::saveState(author));
    ASSERT_NE(made.instance, nullptr) << made.error;
    auto& a = *made.instance;
    a.prepareToPlay(48000.0, 512);
    juce::AudioBuffer<float> buffer(a.getTotalNumOutputChannels(), 512);
    juce::MidiBuffer midi;
    int i = 0;
    for (auto* parameter : a.getParameters())
    {
        if (parameter == a.getBypassParameter())
            continue;
        parameter->setValueNotifyingHost(static_cast<float>((i++ * 37) % 101) / 100.0f);
        a.processBlock(buffer, midi);
    }
    juce::MemoryBlock saved;
    a.getStateInformation(saved);
    const auto document = kiv::test::documentIn(PluginFormat::Vst3, saved);
    ASSERT_GT(document.getSize(), 4000000u);

    const auto viaLv2 = formatParityResave(PluginFormat::Lv2, document);
    const auto viaVst3 = formatParityResave(PluginFormat::Vst3, document);
    EXPECT_TRUE(viaLv2 == viaVst3) << kiv::test::firstDifference(kiv::test::treeOf(viaVst3), kiv::test::treeOf(viaLv2));

    const auto reference = formatParityBounce(PluginFormat::Vst3, viaVst3);
    ASSERT_FALSE(reference.empty());
    EXPECT_TRUE(formatParityBounce(PluginFormat::Vst3, viaLv2) == reference) << "the LV2 save, played by VST3";
    EXPECT_TRUE(formatParityBounce(PluginFormat::Lv2, viaVst3) == reference) << "the VST3 save, played by LV2";
    std::filesystem::remove_all(kit);
}
