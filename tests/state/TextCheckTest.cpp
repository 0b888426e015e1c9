// The UTF-8 check that text from a saved document passes before it is kept.
#include <gtest/gtest.h>

#include "state/TextCheck.h"

#include <string>

TEST(TextCheck, OnlyWellFormedUtf8Passes)
{
    struct Case
    {
        std::string text;
        bool wellFormed;
    };
    const Case cases[] = {
        { "", true },
        { "Untitled", true },
        { "Caf\xC3\xA9", true },
        { "\xE2\x82\xAC\xF0\x9F\x8E\xB5", true }, // three and four bytes
        { "\xF4\x8F\xBF\xBF", true }, // U+10FFFF
        { "Caf\xC3", false }, // cut short
        { "\x80", false }, // a stray continuation byte
        { "\xC3\xA9\xA9", false },
        { "\xC1\x81", false }, // overlong "A"
        { "\xC0\x80", false }, // overlong NUL
        { "\xE0\x80\x80", false },
        { "\xF0\x80\x80\x80", false },
        { "\xED\xA0\x80", false }, // a surrogate
        { "\xF4\x90\x80\x80", false }, // past U+10FFFF
        { "\xF9\xF6G", false },
        { "\xE2\x28\xA1", false }, // a bad second byte
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(kiv::state::isWellFormedUtf8(c.text), c.wellFormed);
    }
}
