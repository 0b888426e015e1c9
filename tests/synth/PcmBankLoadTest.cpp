/*
 * Checks PcmBank from files on disk to the lookup of a note. The folder tests fill a temporary
 * folder, call loadFolder and compare the counts, the messages in order and the zones in the bank.
 * If pcm-map.csv is present, its rows alone decide what is loaded; otherwise files named by wave
 * number are taken. A bad file or row costs a message and its own zone, and loading goes on.
 * readWave, bindWaves and pad3 are also called directly.
 */
#include "synth/PcmBank.h"
#include "synth/PcmWavFixture.h"

#include <gtest/gtest.h>

namespace kiv::synth
{
namespace
{
namespace fs = std::filesystem;
using test::TempFolder;
using test::WavBytes;
using test::writeFile;
using test::writeText;
using Strings = std::vector<std::string>;

// A 16-bit mono file of the given length, its frames holding value, with an optional
// "smpl" root key and loop (last frame inclusive, as stored).
std::vector<std::uint8_t> wavWithSmpl(std::uint32_t frames, int value, std::uint32_t root, std::uint32_t loops = 0,
                                      std::uint32_t start = 0, std::uint32_t last = 0)
{
    WavBytes w;
    // Each frame is one 16-bit sample, hence two bytes per frame in the data size. The loop's last
    // frame is inclusive here, so last 1999 is expected back as loopEnd 2000.
    w.fmt(1, 1, 44100, 16).smpl(root, loops, start, last).dataHeader(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        w.u16(std::uint32_t(value));
    return w.finish();
}

float firstSample(const PcmWave* wave)
{
    // Decoded 16-bit samples lie between -1 and 1, so -99 can't pass for one. A lookup that finds
    // nothing then fails the comparison instead of reading through a null pointer.
    return wave != nullptr && wave->data != nullptr && wave->frameCount > 0 ? wave->data[0] : -99.0f;
}

TEST(PcmBank, PadsNumbersToThreeDigits)
{
    // The width counts characters, including the sign: -5 needs one zero and gives "-05", while
    // 12345 is already longer than three and isn't cut.
    EXPECT_EQ(PcmBank::pad3(1), "001");
    EXPECT_EQ(PcmBank::pad3(76), "076");
    EXPECT_EQ(PcmBank::pad3(100), "100");
    EXPECT_EQ(PcmBank::pad3(12345), "12345");
    EXPECT_EQ(PcmBank::pad3(0), "000");
    EXPECT_EQ(PcmBank::pad3(-5), "-05");
}

TEST(PcmBank, SingleNumberedFileGivesOneFullRangeZone)
{
    TempFolder folder;
    // Sample value 16384 is half of 32768, hence the 0.5 expected below. The file has no "smpl"
    // chunk, so the root falls back to 60 and both loop points stay 0, which means no loop.
    writeFile(folder.path / "001.wav", test::monoWav16(100, 16384, 8000));

    const auto result = PcmBank::loadFolder(folder.path);
    ASSERT_NE(result.bank, nullptr);
    EXPECT_EQ(result.wavesLoaded, 1);
    EXPECT_EQ(result.zonesLoaded, 1);
    EXPECT_TRUE(result.messages.empty());

    const auto& zones = result.bank->zones(1);
    ASSERT_EQ(zones.size(), 1u);
    const PcmBank::Zone& zone = zones[0];
    EXPECT_EQ(zone.lowKey, 0);
    EXPECT_EQ(zone.highKey, 127);
    // wave.data is a pointer into the samples of the same zone and owns nothing. Code that copies
    // a zone or resizes its samples has to set the pointer again.
    EXPECT_EQ(zone.wave.data, zone.samples.data());
    EXPECT_EQ(zone.wave.frameCount, 100u);
    EXPECT_EQ(zone.wave.sampleRate, 8000.0);
    EXPECT_EQ(zone.wave.rootKey, 60);
    EXPECT_EQ(zone.wave.loopStart, 0u);
    EXPECT_EQ(zone.wave.loopEnd, 0u);
    EXPECT_FLOAT_EQ(zone.samples[0], 0.5f);

    // Any note finds it, clamped into 0..127; other waves and numbers find nothing.
    for (int note : { -5, 0, 64, 127, 500 })
        EXPECT_EQ(result.bank->findWave(1, note), &zone.wave) << note;
    // Wave 2 is a valid number with no zones, while 0, 77 and -1 lie outside 1 to 76. All of them
    // must give null, so the number has to be checked before it is used as an index.
    for (int wave : { 0, 2, 76, 77, -1 })
        EXPECT_EQ(result.bank->findWave(wave, 60), nullptr) << wave;
    EXPECT_TRUE(result.bank->zones(77).empty());
}

TEST(PcmBank, NumberedFilesPreferPaddedNamesAndReportBrokenOnes)
{
    TempFolder folder;
    writeFile(folder.path / "2.wav", test::monoWav16(10, 1000));
    writeFile(folder.path / "003.wav", test::monoWav16(10, 3000));
    // The sign tells the two files for wave 3 apart: a positive sample below proves that 003.wav
    // was taken.
    writeFile(folder.path / "3.wav", test::monoWav16(10, -3000));
    writeText(folder.path / "004.wav", "not a wave file at all, but long enough to be read whole");
    writeFile(folder.path / "76.wav", test::monoWav16(10, 7600));
    // 77 is past the last wave number, so this file is neither loaded nor reported.
    writeFile(folder.path / "077.wav", test::monoWav16(10, 7700));
    writeText(folder.path / "010.wav", "");

    const auto result = PcmBank::loadFolder(folder.path);
    // Waves 2, 3 and 76 load. The text file and the empty file exist but don't decode, so each
    // gives a message and adds nothing to the counts. Numbers with no file at all give no message.
    EXPECT_EQ(result.wavesLoaded, 3);
    EXPECT_EQ(result.zonesLoaded, 3);
    EXPECT_EQ(result.messages, (Strings { "Cannot decode wave 4", "Cannot decode wave 10" }));
    EXPECT_FLOAT_EQ(firstSample(result.bank->findWave(2, 60)), 1000.0f / 32768.0f);
    EXPECT_FLOAT_EQ(firstSample(result.bank->findWave(3, 60)), 3000.0f / 32768.0f);
    EXPECT_FLOAT_EQ(firstSample(result.bank->findWave(76, 60)), 7600.0f / 32768.0f);
    EXPECT_EQ(result.bank->findWave(4, 60), nullptr);
}

TEST(PcmBank, FolderWithoutWavesGivesEmptyBank)
{
    TempFolder folder;
    writeFile(folder.path / "kick.wav", test::monoWav16(10));
    // A folder with no numbered file, a missing folder and an empty path all end the same way: no
    // message, and a bank that is empty but not null.
    for (const fs::path& path : { folder.path, folder.path / "missing", fs::path() })
    {
        const auto result = PcmBank::loadFolder(path);
        ASSERT_NE(result.bank, nullptr) << path;
        EXPECT_EQ(result.wavesLoaded, 0) << path;
        EXPECT_EQ(result.zonesLoaded, 0) << path;
        EXPECT_TRUE(result.messages.empty()) << path;
    }
}

TEST(PcmBank, MapSplitsKeysIntoZonesWithTheirOwnRoots)
{
    TempFolder folder;
    // The "smpl" roots 36 and 38 differ from each other and from the default 60, so the checks
    // show where a zone's root came from. Root -1 in the map asks for the file's own.
    writeFile(folder.path / "kick.wav", wavWithSmpl(20, 1000, 36));
    writeFile(folder.path / "snare.wav", wavWithSmpl(20, 2000, 38));
    writeFile(folder.path / "001.wav", test::monoWav16(10)); // ignored: the map decides
    writeText(folder.path / "pcm-map.csv", "wave,file,root,low,high,loopStart,loopEnd\n"
                                           "5,kick.wav,-1,0,63\n"
                                           "5,snare.wav,-1,64,127\n"
                                           "9,kick.wav,48,0,127\n"
                                           "9,snare.wav,-1,60,70\n");

    const auto result = PcmBank::loadFolder(folder.path);
    EXPECT_TRUE(result.messages.empty());
    // wavesLoaded counts wave numbers that got a zone, here 5 and 9, not files. zonesLoaded counts
    // rows, so kick.wav, named in two of them, counts twice.
    EXPECT_EQ(result.wavesLoaded, 2);
    EXPECT_EQ(result.zonesLoaded, 4);
    EXPECT_TRUE(result.bank->zones(1).empty());

    const PcmBank& bank = *result.bank;
    ASSERT_EQ(bank.zones(5).size(), 2u);
    // Both ends of a key range are inclusive: 63 is the last key of the first zone and 64 the
    // first key of the second.
    EXPECT_EQ(bank.findZone(5, 63), &bank.zones(5)[0]);
    EXPECT_EQ(bank.findZone(5, 64), &bank.zones(5)[1]);
    EXPECT_EQ(bank.zones(5)[0].wave.rootKey, 36);
    EXPECT_EQ(bank.zones(5)[1].wave.rootKey, 38);
    // This wave's list has grown to two zones, and each pointer must still lead to the samples of
    // its own zone.
    for (const auto& zone : bank.zones(5))
        EXPECT_EQ(zone.wave.data, zone.samples.data());

    // An explicit root overrides the file's; overlapping ranges go to the earlier row.
    EXPECT_EQ(bank.findWave(9, 65)->rootKey, 48);
    // Key 65 fits both rows of wave 9. The value 1000 belongs to kick.wav; snare.wav would give
    // 2000.
    EXPECT_FLOAT_EQ(firstSample(bank.findWave(9, 65)), 1000.0f / 32768.0f);
}

TEST(PcmBank, MapReportsEachRowProblemInOrderAndGoesOn)
{
    TempFolder folder;
    writeFile(folder.path / "a.wav", test::monoWav16(1000));
    // The file's loop of frames 1000 to 1999 reads back as 1000 to 2000, the end being exclusive.
    writeFile(folder.path / "looped.wav", wavWithSmpl(3000, 1000, 60, 1, 1000, 1999));
    writeText(folder.path / "broken.wav", "RIFF....WAVE but nothing a decoder could use");
    // Row numbers in messages count every line of the file, comments and blank lines included, so
    // the first bad row is 4 and not 2.
    writeText(folder.path / "pcm-map.csv",
              "# comment on line 1\n"
              "\n"
              "1,a.wav,60,0,127\n"
              "abc,a.wav,60,0,127\n" // 4
              "2,a.wav,60,0,128\n" // 5
              "3,missing.wav,60,0,127\n" // 6
              "3,broken.wav,60,0,127\n" // 7
              "4,a.wav,60,0,127,500,100\n" // 8
              "4,a.wav,60,0,127,0,1001\n" // 9
              "4,a.wav,60,0,127,0,1000\n" // 10: loop to the last frame
              "6,looped.wav,-1,0,127,0,0\n" // 11: keeps the file's loop
              "7,looped.wav,-1,0,127,10,20\n" // 12: replaces it
              "8,looped.wav,-1,0,127,5\n" // 13: start without end
              "\n"
              "9,a.wav,60\n"); // 15
    const auto result = PcmBank::loadFolder(folder.path);
    // Row 8 fails because start 500 is after end 100, row 9 because end 1001 is past the 1000
    // frames, and row 13 because an end left out counts as 0, before start 5. Loop messages name
    // the wave and decode messages name the file, so only the other two kinds carry a row number.
    EXPECT_EQ(result.messages, (Strings {
                                   "Invalid pcm-map.csv row 4",
                                   "Out-of-range pcm-map.csv row 5",
                                   "Cannot decode missing.wav",
                                   "Cannot decode broken.wav",
                                   "Invalid loop for wave 4",
                                   "Invalid loop for wave 4",
                                   "Invalid loop for wave 8",
                                   "Invalid pcm-map.csv row 15",
                               }));
    // Waves 1, 4, 6 and 7 each end up with one zone.
    EXPECT_EQ(result.wavesLoaded, 4);
    EXPECT_EQ(result.zonesLoaded, 4);

    const PcmBank& bank = *result.bank;
    // The two refused rows for wave 4 leave no zone behind; only the row with end 1000 counts.
    // That end is legal because it is exclusive and equals the frame count.
    ASSERT_EQ(bank.zones(4).size(), 1u);
    EXPECT_EQ(bank.zones(4)[0].wave.loopStart, 0u);
    EXPECT_EQ(bank.zones(4)[0].wave.loopEnd, 1000u);
    ASSERT_EQ(bank.zones(6).size(), 1u);
    // Loop 0,0 in the map means that no loop was given, so the file's own one stays.
    EXPECT_EQ(bank.zones(6)[0].wave.loopStart, 1000u);
    EXPECT_EQ(bank.zones(6)[0].wave.loopEnd, 2000u);
    ASSERT_EQ(bank.zones(7).size(), 1u);
    EXPECT_EQ(bank.zones(7)[0].wave.loopStart, 10u);
    EXPECT_EQ(bank.zones(7)[0].wave.loopEnd, 20u);
}

TEST(PcmBank, MapKeepsThirtyTwoZonesPerWave)
{
    TempFolder folder;
    writeFile(folder.path / "a.wav", test::monoWav16(10));
    std::string map;
    // Row i covers key i alone, so the key that is missing later tells which row was turned away.
    for (int i = 0; i < 34; ++i)
        map += "7,a.wav,60," + std::to_string(i) + "," + std::to_string(i) + "\n";
    map += "8,a.wav,60,0,127\n";
    writeText(folder.path / "pcm-map.csv", map);

    const auto result = PcmBank::loadFolder(folder.path);
    EXPECT_EQ(result.messages, (Strings { "Too many zones for wave 7", "Too many zones for wave 7" }));
    // Rows for keys 0 to 31 fill the wave. Keys 32 and 33 are refused with one message each.
    EXPECT_EQ(result.bank->zones(7).size(), 32u);
    EXPECT_EQ(result.bank->findWave(7, 32), nullptr);
    // 32 zones for wave 7 and one for wave 8: a full wave doesn't stop the rows after it.
    EXPECT_EQ(result.zonesLoaded, 33);
}

TEST(PcmBank, MapThatCannotBeOpenedReadsNothing)
{
    TempFolder folder;
    // A directory with the map's name exists but can't be read as a file, which forces the failure
    // to open without changing permissions.
    fs::create_directory(folder.path / "pcm-map.csv");
    writeFile(folder.path / "001.wav", test::monoWav16(10));

    const auto result = PcmBank::loadFolder(folder.path);
    EXPECT_EQ(result.messages, (Strings { "Cannot open pcm-map.csv" }));
    // There is no fall back to 001.wav: once something named pcm-map.csv exists, numbered files
    // are out of play.
    EXPECT_EQ(result.wavesLoaded, 0);
}

TEST(PcmBank, MapPathsStayInsideTheFolder)
{
    TempFolder outside;
    writeFile(outside.path / "secret.wav", test::monoWav16(10));
    fs::create_directory(outside.path / "secrets");
    writeFile(outside.path / "secrets" / "x.wav", test::monoWav16(10));

    TempFolder folder;
    writeFile(folder.path / "sub" / "in.wav", test::monoWav16(10));
    writeFile(folder.path / "a:b.wav", test::monoWav16(10));
    // The first argument is the target and the second the link. The names link-out.wav and
    // dir-out/x.wav look like ordinary relative paths, so only following the links shows that they
    // lead out of the folder.
    fs::create_symlink(outside.path / "secret.wav", folder.path / "link-out.wav");
    fs::create_directory_symlink(outside.path / "secrets", folder.path / "dir-out");
    fs::create_symlink(folder.path / "sub" / "in.wav", folder.path / "link-in.wav");
    writeText(folder.path / "pcm-map.csv",
              "1,sub/in.wav,60,0,127\n"
              "2,a:b.wav,60,0,127\n"
              "3,link-in.wav,60,0,127\n"
              "4," + (outside.path / "secret.wav").string()
                  + ",60,0,127\n" // 4
                    "5,../"
                  + outside.path.filename().string()
                  + "/secret.wav,60,0,127\n" // 5
                    "6,link-out.wav,60,0,127\n" // 6
                    "7,dir-out/x.wav,60,0,127\n" // 7
                    "8,sub,60,0,127\n"); // 8: not a file

    const auto result = PcmBank::loadFolder(folder.path);
    // Rows 4 to 7 are refused for where they lead: an absolute path, a path through "..", a linked
    // file and a linked directory. "sub" lies inside the folder, passes that check and fails only
    // when it is read as a wave.
    EXPECT_EQ(result.messages, (Strings {
                                   "Out-of-range pcm-map.csv row 4",
                                   "Out-of-range pcm-map.csv row 5",
                                   "Out-of-range pcm-map.csv row 6",
                                   "Out-of-range pcm-map.csv row 7",
                                   "Cannot decode sub",
                               }));
    EXPECT_EQ(result.wavesLoaded, 3);
    for (int wave : { 1, 2, 3 })
        EXPECT_NE(result.bank->findWave(wave, 60), nullptr) << wave;

    // A folder reached through a link of its own still loads its files.
    TempFolder holder;
    // Files found through holder/bank resolve to paths under the real folder. The folder itself
    // has to be resolved as well before the two are compared, or every file would seem to lie
    // outside it.
    fs::create_directory_symlink(folder.path, holder.path / "bank");
    EXPECT_EQ(PcmBank::loadFolder(holder.path / "bank").wavesLoaded, 3);
}

TEST(PcmBank, ReadWaveFillsZoneOrLeavesItAlone)
{
    TempFolder folder;
    writeFile(folder.path / "looped.wav", wavWithSmpl(3000, 1000, 72, 1, 1000, 1999));
    writeFile(folder.path / "stereo.wav",
              WavBytes().fmt(1, 2, 96000, 16).data16({ 0x4000, 0, 0x8000, 0x8000 }).finish());

    PcmBank::Zone zone;
    ASSERT_TRUE(PcmBank::readWave(folder.path / "looped.wav", zone, -1));
    EXPECT_EQ(zone.samples.size(), 3000u);
    EXPECT_EQ(zone.wave.rootKey, 72);
    EXPECT_EQ(zone.wave.loopStart, 1000u);
    EXPECT_EQ(zone.wave.loopEnd, 2000u);
    // Key 0 is a real root and replaces the 72 in the file, so a test for "no root given" must not
    // treat 0 as missing.
    ASSERT_TRUE(PcmBank::readWave(folder.path / "looped.wav", zone, 0));
    EXPECT_EQ(zone.wave.rootKey, 0);

    // The zone still holds the looped file's data and root 0. A successful read has to replace all
    // of it, including the loop, which goes back to 0.
    ASSERT_TRUE(PcmBank::readWave(folder.path / "stereo.wav", zone, -1));
    // Each frame is the mean of its two channels: 0x4000 is 0.5 and the other side 0, giving 0.25;
    // 0x8000 is -1 on both sides, giving -1.
    EXPECT_EQ(zone.samples, (std::vector<float> { 0.25f, -1.0f }));
    EXPECT_EQ(zone.wave.sampleRate, 96000.0);
    EXPECT_EQ(zone.wave.rootKey, 60);
    EXPECT_EQ(zone.wave.loopEnd, 0u);

    // Files over 128 MiB are refused by their size, before anything is read.
    const fs::path huge = folder.path / "huge.wav";
    writeFile(huge, test::monoWav16(10));
    // 134217729 is 128 * 1024 * 1024 + 1, one byte over the limit.
    fs::resize_file(huge, 134217729);
    for (const fs::path& path : { huge, folder.path / "missing.wav", folder.path })
    {
        EXPECT_FALSE(PcmBank::readWave(path, zone, -1)) << path;
        // The zone still holds the stereo samples from the last good read, so a failed read must
        // not clear or partly fill it.
        EXPECT_EQ(zone.samples, (std::vector<float> { 0.25f, -1.0f })) << path;
    }
}

TEST(PcmBank, FindZoneTakesTheFirstMatchInBankOrder)
{
    PcmBank bank;
    PcmBank::Zone wide, narrow;
    wide.samples = { 0.1f };
    narrow.lowKey = 60;
    narrow.highKey = 60;
    narrow.samples = { 0.2f };
    // waves is indexed from 0, so wave 76 lives at index 75. The narrow zone goes in first: key 60
    // has to stop there, while key 61 falls through to the wide zone with its default range.
    bank.waves[75].push_back(std::move(narrow));
    bank.waves[75].push_back(std::move(wide));
    // The zones were given only samples by hand. The lookups read through wave.data, so
    // bindWaves() has to run after the last zone is in place.
    bank.bindWaves();
    EXPECT_FLOAT_EQ(firstSample(bank.findWave(76, 60)), 0.2f);
    EXPECT_FLOAT_EQ(firstSample(bank.findWave(76, 61)), 0.1f);
}
} // namespace
} // namespace kiv::synth
