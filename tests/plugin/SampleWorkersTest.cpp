// The sample-loading threads: newest request wins, clean shutdown during a
// load, folders that give nothing or part of a kit, and MIDI roll edits applied without any panel action.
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
using kiv::plugin::shortFolderName;
using kiv::test::kitWith;

} // namespace

// The 207 long files keep the first load busy while the second request comes in. Had the big kit
// been published first, the wait would go on until the count is 3 and the publication counter
// would then read 2.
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
    // One folder serves both workers, since numbered files load as drum slots and as PCM waves.
    const auto big = kitWith("kiv-workers-destroy", 207, 20000);
    {
        KIVStudioProcessor p;
        p.loadDrumFolder(big.string());
        p.loadSynthPcmFolder(big.string());
    } // joins both workers; the load in progress is dropped
    // Must stay outside the inner scope: until the destructor has joined the workers, they may
    // still be reading these files.
    std::filesystem::remove_all(big);
}

TEST(SampleWorkers, AFolderWithoutUsableSlotsKeepsTheKitAndSaysWhy)
{
    const auto kit = kitWith("kiv-workers-kit", 3, 100);
    const auto empty = kitWith("kiv-workers-empty", 0, 0);
    // Files the loader does not take: a name it never reads, and a broken slot file.
    kiv::test::writeStereoWav(empty / "Kick.wav", std::vector<std::int16_t>(200, 1), 44100);
    // The temporary stream closes at the end of the statement, so the file is complete on disk
    // before any load starts.
    std::ofstream(empty / "004.wav", std::ios::binary) << "RIFFjunk";
    KIVStudioProcessor p;
    p.chooseDrumFolder(kit.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.drumLoadReport().sequence == 1; }));
    EXPECT_EQ(p.drumLoadedCount(), 3);

    p.chooseDrumFolder(empty.string());
    // Only the report's sequence shows that the second load has ended; the loaded count stays at 3
    // and the publications at 1 whether or not it has run.
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.drumLoadReport().sequence == 2; }));
    const auto report = p.drumLoadReport();
    EXPECT_TRUE(report.kept);
    EXPECT_EQ(p.drumBankPublications(), 1u);
    EXPECT_EQ(p.drumLoadedCount(), 3);
    // The broken 004.wav accounts for one of the 207 slots, which leaves 206 missing. Kick.wav
    // belongs to no slot and is not counted at all.
    EXPECT_EQ(report.message, "No drum samples found in " + shortFolderName(empty.string())
                                  + ": 206 slots missing, 1 file not usable (slot 4: invalid RIFF/WAVE header)."
                                  + juce::String(juce::CharPointer_UTF8(" A kit folder holds 001.wav \xe2\x80\xa6 "))
                                  + "207.wav; use Import kit for other folders.");
    EXPECT_TRUE(shortFolderName(empty.string()).endsWith("/kiv-workers-empty"));
    // The project keeps naming the kit that plays, so it sounds the same after a reload.
    p.followLoadReports();
    juce::MemoryBlock state;
    p.getStateInformation(state);
    KIVStudioProcessor reloaded;
    reloaded.setStateInformation(state.getData(), static_cast<int>(state.getSize()));
    // Called directly because JUCE delivers this callback from the message loop, which the test
    // does not run.
    reloaded.handleAsyncUpdate();
    ASSERT_TRUE(kiv::test::waitFor([&] { return reloaded.drumLoadReport().sequence >= 1; }));
    // The folder proves which kit was restored; a count alone would not tell a reload from another
    // three-file kit.
    EXPECT_EQ(reloaded.drumLoadReport().folder, juce::String(kit.string()));
    std::filesystem::remove_all(kit);
    std::filesystem::remove_all(empty);
}

// One usable slot is enough to replace the bank, so kept is false here. The message accounts for
// each slot: 12 loaded, 194 missing and 1 unusable make 207.
TEST(SampleWorkers, APartialKitLoadsAndSaysHowMuch)
{
    const auto kit = kitWith("kiv-workers-partial", 12, 50);
    std::ofstream(kit / "013.wav", std::ios::binary) << "not a wav";
    KIVStudioProcessor p;
    p.loadDrumFolder(kit.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.drumLoadReport().sequence == 1; }));
    const auto report = p.drumLoadReport();
    EXPECT_FALSE(report.kept);
    EXPECT_EQ(p.drumLoadedCount(), 12);
    EXPECT_EQ(report.message, "Loaded 12 of 207 drum slots from " + shortFolderName(kit.string())
                                  + "; 194 slots missing, 1 file not usable (slot 13: invalid RIFF/WAVE header).");
    std::filesystem::remove_all(kit);
}

TEST(SampleWorkers, APcmFolderWithoutWavesKeepsTheWaves)
{
    const auto waves = kitWith("kiv-workers-waves", 2, 100); // numbered files load as PCM waves too
    const auto none = kitWith("kiv-workers-nowaves", 0, 0);
    // The map names a file that does not exist, so the folder has a map but yields no wave. All 76
    // waves count as missing, and the decode error is quoted as the reason.
    std::ofstream(none / "pcm-map.csv") << "wave,file,root,low,high\n1,gone.wav,60,0,127\n";
    KIVStudioProcessor p;
    p.chooseSynthPcmFolder(waves.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.pcmLoadReport().sequence >= 1; }));
    EXPECT_EQ(p.pcmLoadedCount(), 2);
    p.chooseSynthPcmFolder(none.string());
    // Waits for the folder name, since the first wait accepted any sequence from 1 up and so gives
    // no exact number to expect next.
    ASSERT_TRUE(kiv::test::waitFor([&] { return p.pcmLoadReport().folder == juce::String(none.string()); }));
    EXPECT_TRUE(p.pcmLoadReport().kept);
    EXPECT_EQ(p.pcmLoadedCount(), 2);
    // Still the one publication from the first folder: the failed load did not publish an empty
    // bank or the old one again.
    EXPECT_EQ(p.pcmBankPublications(), 1u);
    EXPECT_EQ(p.pcmLoadReport().message,
              "No synth PCM waves found in " + shortFolderName(none.string())
                  + ": 76 waves missing (Cannot decode gone.wav)."
                  + juce::String(
                      juce::CharPointer_UTF8(" A PCM folder holds 001.wav \xe2\x80\xa6 076.wav or a pcm-map.csv.")));
    std::filesystem::remove_all(waves);
    std::filesystem::remove_all(none);
}

TEST(SampleWorkers, AMidiRollToggleReachesThePatternWithoutThePanel)
{
    KIVStudioProcessor p;
    p.prepareToPlay(48000.0, 512);
    // The roll NRPN of the first drum part (1184 + 11) on the drum channel.
    juce::MidiBuffer midi;
    // Controllers 99 and 98 select the parameter by its high and low 7 bits, and controller 6 then
    // sets its value. 1195 splits into 9 and 43, as 9 * 128 + 43 = 1195. The rising sample
    // positions keep this order, without which the value would reach no selected parameter.
    // Channel 10 is the default drum channel.
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 99, 1195 >> 7), 0);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 98, 1195 & 127), 1);
    midi.addEvent(juce::MidiMessage::controllerEvent(10, 6, 127), 2);
    juce::AudioBuffer<float> buffer(2, 512);
    buffer.clear();
    p.processBlock(buffer, midi);
    // The edit may land after processBlock has returned, so each poll takes a new copy of the
    // store; a single copy taken earlier would never change.
    EXPECT_TRUE(kiv::test::waitFor([&] { return p.copyPatternStore()->editPattern(0).rollParts[0]; }));
    EXPECT_TRUE(p.drumRollEnabled(0));
}
