/*
 * Checks parsePcmMapLine, which sorts one line of the map into Skipped, Row, Invalid or OutOfRange
 * and gives the fields of a Row. A number that can't be read makes the line Invalid; a number or
 * path that reads well but breaks a limit makes it OutOfRange. Both loop fields may be left out or
 * empty and then count as 0.
 */
#include "synth/PcmMapLine.h"

#include <gtest/gtest.h>

namespace kiv::synth
{
namespace
{
using Kind = PcmMapLineKind;

TEST(PcmMapLine, SkipsBlankCommentAndHeaderLines)
{
    for (const char* line :
         { "", "\r", "# wave,file,root", "#", "wave,file,root,low,high,loopStart,loopEnd", "wave,file," })
        EXPECT_EQ(parsePcmMapLine(line).kind, Kind::Skipped) << '"' << line << '"';
    // Only the exact header prefix is a header; anything else is a row to check.
    EXPECT_EQ(parsePcmMapLine("Wave,File,root,low,high").kind, Kind::Invalid);
    // The "#" must be the very first character; after a blank, the line is parsed as a row and its
    // wave number fails.
    EXPECT_EQ(parsePcmMapLine(" #5,a.wav,60,0,127").kind, Kind::Invalid);
}

TEST(PcmMapLine, ParsesFieldsInOrder)
{
    struct Case
    {
        const char* line;
        PcmMapRow row;
    };
    // A "\r" left by Windows line ends is dropped, even after an empty last field, and fields
    // after the seventh are ignored. The last case shows that a root far below -1 still parses as
    // a row. "5,0" as a loop passes too: the parser doesn't compare the loop points, and PcmBank
    // reports such a loop later.
    const std::vector<Case> cases = {
        { "5,kick.wav,-1,0,63", { 5, "kick.wav", -1, 0, 63, 0, 0 } },
        { "76,sub/pad.wav,72,10,20,100,2000", { 76, "sub/pad.wav", 72, 10, 20, 100, 2000 } },
        // Leading blanks and a sign are allowed, text after the digits is ignored.
        { " 1,a.wav, +60st,\t0,127 keys", { 1, "a.wav", 60, 0, 127, 0, 0 } },
        { "2,b.wav,60,0,127,,", { 2, "b.wav", 60, 0, 127, 0, 0 } },
        { "3,c.wav,60,0,127,5", { 3, "c.wav", 60, 0, 127, 5, 0 } },
        { "4,d.wav,60,0,127,1,9,extra,fields", { 4, "d.wav", 60, 0, 127, 1, 9 } },
        { "4,d.wav,60,0,127,1,9\r", { 4, "d.wav", 60, 0, 127, 1, 9 } },
        { "6,e.wav,60,0,127,,\r", { 6, "e.wav", 60, 0, 127, 0, 0 } },
        // The file field is taken as written; a colon is an ordinary character here.
        { "7,a:b.wav,0,0,0", { 7, "a:b.wav", 0, 0, 0, 0, 0 } },
        { "8, spaced name.wav,-2147483648,0,127", { 8, " spaced name.wav", -2147483648, 0, 127, 0, 0 } },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.line);
        const PcmMapLine parsed = parsePcmMapLine(c.line);
        ASSERT_EQ(parsed.kind, Kind::Row);
        EXPECT_EQ(parsed.row.wave, c.row.wave);
        EXPECT_EQ(parsed.row.file, c.row.file);
        EXPECT_EQ(parsed.row.root, c.row.root);
        EXPECT_EQ(parsed.row.low, c.row.low);
        EXPECT_EQ(parsed.row.high, c.row.high);
        EXPECT_EQ(parsed.row.loopStart, c.row.loopStart);
        EXPECT_EQ(parsed.row.loopEnd, c.row.loopEnd);
    }
}

TEST(PcmMapLine, ReportsFieldsThatDoNotParse)
{
    // An empty root is an error, unlike an empty loop field, and digits must follow the sign
    // directly. Numbers one past either end of a 32-bit int are Invalid rather than wrapped round
    // or reported as out of range.
    for (const char* line : {
             "abc,a.wav,60,0,127",
             "5,a.wav,60,0",
             "5",
             "5,a.wav,,0,127",
             "5,a.wav,sixty,0,127",
             "5,a.wav,60,-,127",
             "5,a.wav,60,0,+ 1",
             "5,a.wav,60,0,127,x,10",
             "5,a.wav,60,0,127,0,x",
             "2147483648,a.wav,60,0,127",
             "5,a.wav,60,0,99999999999999999999",
             "5,a.wav,-2147483649,0,127",
         })
        EXPECT_EQ(parsePcmMapLine(line).kind, Kind::Invalid) << line;
}

TEST(PcmMapLine, ReportsValuesAndPathsOutOfRange)
{
    // Low may equal high but not exceed it, so 64,63 fails. The path is judged by its text alone
    // here: empty, absolute or climbing above the folder, as "sub/../../a.wav" does after stepping
    // back out of sub.
    for (const char* line : {
             "0,a.wav,60,0,127",
             "77,a.wav,60,0,127",
             "-1,a.wav,60,0,127",
             "5,a.wav,60,-1,127",
             "5,a.wav,60,64,63",
             "5,a.wav,60,0,128",
             "5,a.wav,128,0,127",
             "5,,60,0,127",
             "5,/tmp/a.wav,60,0,127",
             "5,../a.wav,60,0,127",
             "5,sub/../../a.wav,60,0,127",
             "5,a.wav,60,0,127,-1,10",
             "5,a.wav,60,0,127,0,-10",
         })
        EXPECT_EQ(parsePcmMapLine(line).kind, Kind::OutOfRange) << line;
}
} // namespace
} // namespace kiv::synth
