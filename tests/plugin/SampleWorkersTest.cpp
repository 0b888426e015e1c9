// The sample-loading threads: newest request wins, clean shutdown during a
// load, empty folders, and MIDI roll edits applied without any panel action.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

namespace
{
void writeStereoWav(const std::filesystem::path& file, int frames)
{
    std::ofstream out(file, std::ios::binary);
    const auto put32 = [&](std::uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
    const auto put16 = [&](std::uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
    const auto bytes = static_cast<std::uint32_t>(frames * 4);
    out.write("RIFF", 4);
    put32(36 + bytes);
    out.write("WAVEfmt ", 8);
    put32(16);
    put16(1);
    put16(2);
    put32(44100);
    put32(44100 * 4);
    put16(4);
    put16(16);
    out.write("data", 4);
    put32(bytes);
    const std::vector<char> silence(bytes, 1);
    out.write(silence.data(), bytes);
}

std::filesystem::path kitWith(const char* name, int slots, int frames)
{
    const auto dir = std::filesystem::temp_directory_path() / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    for (int s = 1; s <= slots; ++s)
        writeStereoWav(dir / (std::to_string(s) + ".wav"), frames);
    return dir;
}

template <typename Condition>
bool waitFor(Condition condition)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (! condition())
    {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}
} // namespace

TEST(SampleWorkers, TwoQuickRequestsPublishOnlyTheSecondFolder)
{
    const auto big = kitWith("kiv-workers-big", 207, 20000);
    const auto small = kitWith("kiv-workers-small", 3, 100);
    KIVStudioProcessor p;
    p.loadDrumFolder(big.string());
    p.loadDrumFolder(small.string());
    ASSERT_TRUE(waitFor([&] { return p.drumBankPublications() >= 1 && p.drumLoadedCount() == 3; }));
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
    ASSERT_TRUE(waitFor([&] { return p.drumBankPublications() >= 1; }));
    EXPECT_EQ(p.drumLoadedCount(), 0);

    p.prepareToPlay(48000.0, 512);
    p.pendingTriggerPart = 0;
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
    EXPECT_TRUE(waitFor([&] { return p.copyPatternStore()->editPattern(0).rollParts[0]; }));
    EXPECT_TRUE(p.drumRollEnabled(0));
}
