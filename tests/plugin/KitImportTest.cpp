// Import kit: audio files of any format JUCE reads become a kit folder the
// loader takes, with slots chosen by name and a names file.
#include <gtest/gtest.h>

#include "drum/Bank.h"
#include "kit/SoundNames.h"
#include "plugin/KitImport.h"
#include "support/StereoWav.h"

#include <cmath>
#include <filesystem>
#include <map>

#include <unistd.h>

namespace
{
// A tone whose left and right differ, so a swapped or dropped channel shows.
float kitImportTone(int channel, int frame)
{
    return 0.5f * std::sin(0.01f * static_cast<float>(frame * (channel + 1)));
}

void kitImportWrite(const juce::File& file, juce::AudioFormat& format, int channels, double rate, int bits,
                    int frames = 2000, int quality = 0)
{
    juce::AudioBuffer<float> audio(channels, frames);
    for (int c = 0; c < channels; ++c)
        for (int i = 0; i < frames; ++i)
            audio.setSample(c, i, kitImportTone(c, i));
    auto stream = std::make_unique<juce::FileOutputStream>(file);
    ASSERT_TRUE(stream->openedOk()) << file.getFullPathName();
    std::unique_ptr<juce::AudioFormatWriter> writer(
        format.createWriterFor(stream.get(), rate, static_cast<unsigned int>(channels), bits, {}, quality));
    ASSERT_NE(writer, nullptr) << file.getFileName();
    stream.release(); // the writer owns it now
    ASSERT_TRUE(writer->writeFromAudioSampleBuffer(audio, 0, frames));
}

struct KitImportFolders : ::testing::Test
{
    // One folder per test and process: CTest runs the tests side by side.
    juce::File root = juce::File::getSpecialLocation(juce::File::tempDirectory)
                          .getChildFile("kiv-kit-import-" + juce::String(static_cast<int>(::getpid())) + "-"
                                        + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    juce::File source = root.getChildFile("My Kit");
    juce::File kits = root.getChildFile("Kits");

    void SetUp() override
    {
        root.deleteRecursively();
        ASSERT_TRUE(source.createDirectory());
        ASSERT_TRUE(kits.createDirectory());
    }
    void TearDown() override { root.deleteRecursively(); }

    // Every file under a folder with its size and time: what "never written" means.
    static std::map<juce::String, std::pair<juce::int64, juce::Time>> listing(const juce::File& folder)
    {
        std::map<juce::String, std::pair<juce::int64, juce::Time>> out;
        for (const auto& e : juce::RangedDirectoryIterator(folder, true, "*", juce::File::findFilesAndDirectories))
            out[e.getFile().getRelativePathFrom(folder)] = { e.getFileSize(), e.getModificationTime() };
        return out;
    }
};
} // namespace

TEST_F(KitImportFolders, EveryReadableFormatBecomesAKitSlotChosenByName)
{
    juce::WavAudioFormat wav;
    juce::AiffAudioFormat aiff;
    juce::FlacAudioFormat flac;
    juce::OggVorbisAudioFormat ogg;
    kitImportWrite(source.getChildFile("Kick.wav"), wav, 1, 22050, 24); // 24-bit mono
    kitImportWrite(source.getChildFile("Snare-Hard.aiff"), aiff, 2, 32000, 16);
    std::vector<std::int16_t> clapFrames; // already the kit format: 16-bit stereo
    for (int i = 0; i < 2000; ++i)
    {
        clapFrames.push_back(static_cast<std::int16_t>(i * 31 - 32768));
        clapFrames.push_back(static_cast<std::int16_t>(32767 - i * 29));
    }
    kiv::test::writeStereoWav(source.getChildFile("Clap.wav").getFullPathName().toStdString(), clapFrames, 44100);
    kitImportWrite(source.getChildFile("Closed HH.flac"), flac, 1, 48000, 24);
    kitImportWrite(source.getChildFile("Open Hat.ogg"), ogg, 2, 44100, 16, 4000, 5);
    kitImportWrite(source.getChildFile("RIDE 96K.WAV"), wav, 2, 96000, 32); // 32-bit float, upper-case name
    kitImportWrite(source.getChildFile("Zap.wav"), wav, 1, 37800, 8); // an odd rate, 8-bit
    ASSERT_TRUE(source.getChildFile("more").createDirectory());
    kitImportWrite(source.getChildFile("more/Surround Hit.wav"), wav, 6, 48000, 24); // six channels
    source.getChildFile("Broken.wav").replaceWithText("RIFF but nothing after it");
    source.getChildFile("Empty.aif").create();
    source.getChildFile("readme.txt").replaceWithText("not audio");
    const auto before = listing(source);

    const auto result = kiv::plugin::importKit({ source }, kits, "My Kit");
    ASSERT_TRUE(result.ok) << result.message;
    EXPECT_EQ(result.kitFolder, kits.getChildFile("My Kit"));

    struct Expected
    {
        int slot;
        const char* source;
        const char* name;
    };
    // The parts' kinds first (1 kick, 2 snare, 4 clap, 6 closed hat, 7 open
    // hat, 9 ride), then the names that match no part, filling slots 3 and 5.
    const Expected expected[] = {
        { 1, "Kick.wav", "Kick" },
        { 2, "Snare-Hard.aiff", "Snare Hard" },
        { 3, "Surround Hit.wav", "Surround Hit" },
        { 4, "Clap.wav", "Clap" },
        { 5, "Zap.wav", "Zap" },
        { 6, "Closed HH.flac", "Closed HH" },
        { 7, "Open Hat.ogg", "Open Hat" },
        { 9, "RIDE 96K.WAV", "RIDE 96K" },
    };
    ASSERT_EQ(result.slots.size(), std::size(expected));
    for (std::size_t i = 0; i < std::size(expected); ++i)
    {
        EXPECT_EQ(result.slots[i].slot, expected[i].slot) << expected[i].source;
        EXPECT_EQ(result.slots[i].source, expected[i].source);
        EXPECT_EQ(result.slots[i].name, expected[i].name);
    }
    EXPECT_EQ(result.skipped.joinIntoString("|"),
              "Broken.wav: not a readable audio file|Empty.aif: not a readable audio file");
    EXPECT_EQ(result.message, "Imported 8 sounds from My Kit into Kits/My Kit. Skipped 2: Broken.wav: not a "
                              "readable audio file; Empty.aif: not a readable audio file.");
    EXPECT_EQ(listing(source), before); // the source folder is only read

    // The kit loader takes every slot as it is, at each file's own rate.
    kiv::drum::Bank bank;
    bank.loadFolder(result.kitFolder.getFullPathName().toStdString());
    EXPECT_EQ(bank.loadedCount(), 8);
    const std::pair<int, double> rates[] = { { 1, 22050 }, { 2, 32000 }, { 3, 48000 }, { 4, 44100 },
                                             { 5, 37800 }, { 6, 48000 }, { 7, 44100 }, { 9, 96000 } };
    for (const auto& [slot, rate] : rates)
    {
        ASSERT_NE(bank.usableSlot(slot), nullptr) << slot << ": " << bank.messages[static_cast<std::size_t>(slot - 1)];
        EXPECT_EQ(bank.usableSlot(slot)->sampleRate, rate) << slot;
        EXPECT_EQ(bank.names[static_cast<std::size_t>(slot - 1)], expected[slot <= 7 ? slot - 1 : 7].name);
    }
    // A 16-bit source arrives exactly; deeper ones within the dither; a mono
    // source plays on both sides; more channels give their first two.
    const auto& clap = *bank.usableSlot(4);
    const auto& kick = *bank.usableSlot(1);
    const auto& surround = *bank.usableSlot(3);
    for (int i = 0; i < 2000; i += 37)
    {
        const auto at = static_cast<std::size_t>(i);
        EXPECT_EQ(clap.left[at], static_cast<float>(clapFrames[at * 2]) / 32768.0f) << i;
        EXPECT_EQ(clap.right[at], static_cast<float>(clapFrames[at * 2 + 1]) / 32768.0f) << i;
        EXPECT_NEAR(kick.left[at], kitImportTone(0, i), 2.0 / 32768.0) << i;
        EXPECT_EQ(kick.left[at], kick.right[at]) << i;
        EXPECT_NEAR(surround.right[at], kitImportTone(1, i), 2.0 / 32768.0) << i;
    }
}

TEST_F(KitImportFolders, AFolderWithoutAudioImportsNothing)
{
    source.getChildFile("Broken.wav").replaceWithText("RIFF");
    source.getChildFile("notes.txt").replaceWithText("kick on one");
    const auto result = kiv::plugin::importKit({ source }, kits, "My Kit");
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.message,
              "No audio files found in My Kit: nothing was imported (Broken.wav: not a readable audio file).");
    EXPECT_EQ(kits.getNumberOfChildFiles(juce::File::findFilesAndDirectories | juce::File::ignoreHiddenFiles, "*"), 0);
}

TEST_F(KitImportFolders, ASecondImportOfTheSameNameGetsAFolderOfItsOwn)
{
    juce::WavAudioFormat wav;
    kitImportWrite(source.getChildFile("Tom.wav"), wav, 2, 44100, 16, 100);
    const auto first = kiv::plugin::importKit({ source }, kits, "My Kit");
    const auto second = kiv::plugin::importKit({ source.getChildFile("Tom.wav") }, kits, "My Kit");
    ASSERT_TRUE(first.ok && second.ok);
    EXPECT_EQ(second.kitFolder, kits.getChildFile("My Kit 2"));
    // A single tom still lands on the tom part's slot.
    ASSERT_EQ(second.slots.size(), 1u);
    EXPECT_EQ(second.slots[0].slot, 5);
    EXPECT_EQ(kiv::kit::readSoundNames(
                  second.kitFolder.getChildFile(kiv::kit::kitNamesFileName).getFullPathName().toStdString(), 207)[4],
              "Tom");
}
