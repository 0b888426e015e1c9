// The names file of a sample folder: what a line gives, what is ignored, and
// that a written file reads back to the same names.
#include <gtest/gtest.h>

#include "kit/SoundNames.h"

#include <filesystem>
#include <fstream>

namespace
{
struct SoundNamesCase
{
    const char* text;
    int number; // the number looked at
    const char* name; // what it is called; "" for none
};
} // namespace

TEST(SoundNames, LinesGiveNamesAndEverythingElseIsIgnored)
{
    const SoundNamesCase cases[] = {
        { "001 Kick 1\n", 1, "Kick 1" },
        { "1\tKick\n", 1, "Kick" },
        { "  0079   Snare   Hard  \r\n", 79, "Snare Hard" }, // blanks trimmed and joined, CRLF
        { "\xef\xbb\xbf"
          "2 Snare\n",
          2, "Snare" }, // byte-order mark
        { "# 3 comment\n3 Clap", 3, "Clap" }, // no newline at the end
        { "5 First\n5 Second\n", 5, "First" }, // the first line for a number counts
        { "207 Last\n", 207, "Last" },
        { "208 Beyond\n", 207, "" },
        { "0 Zero\n", 1, "" },
        { "-4 Minus\n", 4, "" },
        { "00004 Long number\n", 4, "" },
        { "4x Glued\n", 4, "" },
        { "4\n", 4, "" },
        { "Kick\n", 1, "" },
        { "6 Ca\xc3\xa9 \xff\xfe"
          "Bad\n",
          6, "Ca\xc3\xa9 Bad" }, // stray bytes dropped, UTF-8 kept
        { "7 Tab\tinside\x01"
          "ctl\n",
          7, "Tab inside ctl" },
        { "8 abcdefghijklmnopqrstuvwxyz0123456789\n", 8, "abcdefghijklmnopqrstuvwxyz012345" },
        { "9 \xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
          "\xe2\x82\xac\xe2\x82\xac\n",
          9,
          "\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac\xe2\x82\xac"
          "\xe2\x82\xac" }, // cut at a character boundary
    };
    for (const auto& c : cases)
    {
        const auto names = kiv::kit::parseSoundNames(c.text, 207);
        ASSERT_EQ(names.size(), 207u);
        EXPECT_EQ(names[static_cast<std::size_t>(c.number - 1)], c.name) << c.text;
    }
}

TEST(SoundNames, AWrittenFileReadsBackAndAnOversizedOneIsIgnored)
{
    const auto dir = std::filesystem::temp_directory_path() / "kiv-sound-names";
    std::filesystem::create_directories(dir);
    std::vector<std::string> names(76);
    names[0] = "Saw";
    names[41] = "Warm Pad";
    names[75] = "Digital Noise";
    const auto file = dir / kiv::kit::pcmNamesFileName;
    ASSERT_TRUE(kiv::kit::writeSoundNames(file, names, "test waves"));
    EXPECT_EQ(kiv::kit::readSoundNames(file, 76), names);
    EXPECT_EQ(kiv::kit::readSoundNames(dir / "absent.txt", 76), std::vector<std::string>(76));

    std::ofstream(file, std::ios::binary | std::ios::trunc) << "1 Saw\n"
                                                            << std::string(kiv::kit::maxNamesFileBytes, '#') << "\n";
    EXPECT_EQ(kiv::kit::readSoundNames(file, 76), std::vector<std::string>(76));
    std::filesystem::remove_all(dir);
}

TEST(SoundNames, FileNamesBecomeNames)
{
    EXPECT_EQ(kiv::kit::nameFromFileStem("Snare-Hard_02"), "Snare Hard 02");
    EXPECT_EQ(kiv::kit::nameFromFileStem("  BD__909  "), "BD 909");
}
