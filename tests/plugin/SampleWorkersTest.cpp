// The sample-loading threads: newest request wins, clean shutdown during a
// load, empty folders, and MIDI roll edits applied without any panel action.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/KitFolder.h"
#include "support/StereoWav.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
using kiv::test::kitWith;

} // namespace

TEST(SampleWorkers, TwoQuickRequestsPublishOnlyTheSecondFolder)
{
    const auto big = kitWith("kiv-workers-big", 207, 20000);
    const auto small = kitWith("kiv-workers-small", 3, 100);
    KIVStudioProcessor p;
    p.loadDrumFolder(big.string());
    p.loadDrumFolder(small.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.drumBankPublications() >= 1 && p.drumLoadedCount() == 3; }));
    EXPECT_EQ(p.drumBankPublications(), 1u);
    std::filesystem::remove_all(big);
    std::filesystem::remove_all(small);
}

TEST(SampleWorkers, DestructionDuringALoadEndsCleanly)
{
    const auto big = kitWith("kiv-workers-destroy", 207, 20000);
    {
        KIVStudioProcessor p;
        p.loadDrumFolder(big.string());
        p.loadSynthPcmFolder(big.string());
    } // joins both workers; the load in progress is dropped
    std::filesystem::remove_all(big);
}

TEST(SampleWorkers, AnEmptyFolderPublishesAnEmptyBankAndHitsStillSound)
{
    const auto empty = kitWith("kiv-workers-empty", 0, 0);
    KIVStudioProcessor p;
    p.loadDrumFolder(empty.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.drumBankPublications() >= 1; }));
    EXPECT_EQ(p.drumLoadedCount(), 0);

    p.prepareToPlay(48000.0, 512);
    p.requestPanelTrigger(0, 60);
    juce::AudioBuffer<float> buffer(2, 2048);
    buffer.clear();
    juce::MidiBuffer midi;
    p.processBlock(buffer, midi);
    EXPECT_GT(buffer.getMagnitude(0, 2048), 0.0f); // the stand-in tone
    std::filesystem::remove_all(empty);
}

TEST(SampleWorkers, AMidiRollToggleReachesThePatternWithoutThePanel)
{
    KIVStudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    // The roll NRPN of the first drum part (1184 + 11) on the drum channel.
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 99, 1195 >> 7), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 98, 1195 & 127), 1);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 6, 127), 2);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    p.processBlock(buffer, midi);
    EXPECT_TRUE(kiv::test::waitFor([&] { return p.copyPatternStore()->editPattern(0).rollParts[0]; }));
    EXPECT_TRUE(p.drumRollEnabled(0));
}
