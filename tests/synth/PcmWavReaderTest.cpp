/*
 * Checks decodePcmWav, which turns the bytes of a WAV file into mono float samples with a sample
 * rate, a root key and a loop. The files are built in memory chunk by chunk, so a test can give a
 * header that disagrees with its data. A refused file returns false and leaves the output as it
 * was. A bad root or loop in the "smpl" chunk is not a reason to refuse: that value alone is
 * dropped, leaving root -1 or loop 0 to 0.
 */
#include "synth/PcmWavReader.h"
#include "synth/PcmWavFixture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace kiv::synth
{
namespace
{
using test::WavBytes;

// For stereo, raw holds two values per frame, left and right in turn, so it is twice as long as
// expected.
struct FormatCase
{
    const char* name;
    std::uint32_t tag;
    std::uint32_t bits;
    std::uint32_t channels;
    std::vector<std::uint32_t> raw; // one stored value per sample, in file order
    std::vector<float> expected; // one value per frame
};

std::vector<std::uint8_t> encode(const FormatCase& c)
{
    WavBytes w;
    // raw.size() already counts the samples of all channels, so the channel count must not be
    // multiplied in again.
    w.fmt(c.tag, c.channels, 44100, c.bits).dataHeader(std::uint32_t(c.raw.size() * c.bits / 8));
    for (std::uint32_t v : c.raw)
    {
        if (c.bits == 8)
            w.u8(v);
        else if (c.bits == 16)
            w.u16(v);
        else if (c.bits == 24)
            w.u24(v);
        else
            w.u32(v);
    }
    return w.finish();
}

std::uint32_t floatBits(float f)
{
    std::uint32_t v;
    // Copies the bit pattern. A cast to an integer would convert the number instead, turning 0.25
    // into 0.
    std::memcpy(&v, &f, sizeof v);
    return v;
}

TEST(PcmWavReader, DecodesEveryFormatToMonoFloat)
{
    // Integers are divided by half their range. 8-bit values are first shifted by 128, so 192
    // gives 64 / 128 = 0.5; 24-bit 0xC00000 is negative once sign-extended and gives -0.5. In
    // stereo, 0x4000 and 0xE000 are 0.5 and -0.25, with mean 0.125. The last case needs care: 3e38
    // + 3e38 overflows a float, so the mean can't be formed by a plain float sum.
    const std::vector<FormatCase> cases = {
        { "8-bit unsigned", 1, 8, 1, { 0, 128, 255, 192 }, { -1.0f, 0.0f, 127.0f / 128.0f, 0.5f } },
        { "16-bit", 1, 16, 1, { 0x8000, 0x4000, 0xFFFF }, { -1.0f, 0.5f, -1.0f / 32768.0f } },
        { "24-bit sign-extended",
          1,
          24,
          1,
          { 0x800000, 0x7FFFFF, 0xC00000 },
          { -1.0f, 8388607.0f / 8388608.0f, -0.5f } },
        { "32-bit integer", 1, 32, 1, { 0x80000000u, 0x40000000u }, { -1.0f, 0.5f } },
        { "32-bit float as stored", 3, 32, 1, { floatBits(0.25f), floatBits(-3.5f) }, { 0.25f, -3.5f } },
        { "stereo 16-bit is the mean", 1, 16, 2, { 0x4000, 0xE000, 0x8000, 0x8000 }, { 0.125f, -1.0f } },
        { "stereo float is the mean", 3, 32, 2, { floatBits(3e38f), floatBits(3e38f) }, { 3e38f } },
    };
    for (const FormatCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        PcmWavAudio audio;
        ASSERT_TRUE(decodePcmWav(encode(c), audio));
        ASSERT_EQ(audio.samples.size(), c.expected.size());
        for (std::size_t i = 0; i < c.expected.size(); ++i)
            EXPECT_FLOAT_EQ(audio.samples[i], c.expected[i]) << "frame " << i;
        EXPECT_EQ(audio.sampleRate, 44100.0);
        EXPECT_EQ(audio.rootKey, -1);
        EXPECT_EQ(audio.loopStart, 0u);
        EXPECT_EQ(audio.loopEnd, 0u);
    }
}

TEST(PcmWavReader, AcceptsRatesFrom8To192kHzOnly)
{
    // Both limits are inclusive; 7999 and 192001 below are the nearest rates outside them.
    for (std::uint32_t rate : { 8000u, 22050u, 192000u })
    {
        PcmWavAudio audio;
        ASSERT_TRUE(decodePcmWav(test::monoWav16(4, 0, rate), audio)) << rate;
        EXPECT_EQ(audio.sampleRate, double(rate));
    }
    for (std::uint32_t rate : { 0u, 7999u, 192001u })
    {
        PcmWavAudio audio;
        EXPECT_FALSE(decodePcmWav(test::monoWav16(4, 0, rate), audio)) << rate;
    }
}

TEST(PcmWavReader, RefusesBrokenOrUnsupportedFiles)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    // Overwrites four bytes of an otherwise valid file, at 0 for the "RIFF" tag and at 8 for
    // "WAVE", so that tag is the only thing wrong.
    auto mangled = [](std::size_t at, const char* text)
    {
        auto bytes = test::monoWav16(16);
        std::memcpy(bytes.data() + at, text, 4);
        return bytes;
    };
    auto withFmt = [](std::uint32_t tag, std::uint32_t channels, std::uint32_t bits)
    {
        WavBytes w;
        // 48 bytes make whole frames for each of the formats with channels tried here, for example
        // 8 frames of three 16-bit channels, so the format is refused and not the data size.
        w.fmt(tag, channels, 44100, bits).dataHeader(48);
        for (int i = 0; i < 48; ++i)
            w.u8(0);
        return w.finish();
    };
    // Each case has one defect. 30 bytes of 16-bit stereo are 7.5 frames; the 14-byte fmt chunk
    // ends before the bits per sample; the data chunk that claims 1000 bytes has 8. One NaN or
    // infinite sample is enough to refuse the whole file, even in just one channel.
    const std::vector<Case> cases = {
        { "no RIFF", mangled(0, "RIFX") },
        { "no WAVE", mangled(8, "AVI ") },
        { "float of 16 bits", withFmt(3, 1, 16) },
        { "integer of 12 bits", withFmt(1, 1, 12) },
        { "extensible format tag", withFmt(0xFFFE, 1, 16) },
        { "no channels", withFmt(1, 0, 16) },
        { "three channels", withFmt(1, 3, 16) },
        { "empty data",
          WavBytes().fmt(1, 1, 44100, 16).dataHeader(0).put("JUNK").u32(24).put("123456789012345678901234").finish() },
        { "data not whole frames",
          WavBytes().fmt(1, 2, 44100, 16).dataHeader(30).put("123456789012345678901234567890").finish() },
        { "no fmt chunk", WavBytes().put("JUNK").u32(16).put("1234567890123456").data16({ 1, 2, 3, 4 }).finish() },
        { "fmt below 16 bytes is not a format",
          WavBytes().put("fmt ").u32(14).u16(1).u16(1).u32(44100).u32(88200).u16(2).data16({ 1, 2, 3, 4 }).finish() },
        { "no data chunk", WavBytes().fmt(1, 1, 44100, 16).put("JUNK").u32(16).put("1234567890123456").finish() },
        { "chunk runs past the end", WavBytes().fmt(1, 1, 44100, 16).dataHeader(1000).put("12345678").finish() },
        { "NaN float sample", WavBytes().fmt(3, 1, 44100, 32).dataHeader(12).f32(0.5f).f32(nan).f32(0.0f).finish() },
        { "infinite float sample",
          WavBytes().fmt(3, 2, 44100, 32).dataHeader(16).f32(-inf).f32(0).f32(0).f32(0).finish() },
    };
    for (const Case& c : cases)
    {
        PcmWavAudio audio;
        // The marker sample shows up a decoder that clears or fills the output before it has
        // checked the whole file.
        audio.samples = { 9.0f };
        EXPECT_FALSE(decodePcmWav(c.bytes, audio)) << c.name;
        EXPECT_EQ(audio.samples, std::vector<float> { 9.0f }) << c.name << ": output touched on failure";
    }
}

TEST(PcmWavReader, LimitsFramesToEightMillion)
{
    auto wav8 = [](std::uint32_t frames)
    {
        WavBytes w;
        w.fmt(1, 1, 44100, 8).dataHeader(frames);
        // With 8-bit mono, one byte is one frame, so the byte count can sit exactly on the limit;
        // 128 is silence in this format.
        w.bytes.resize(w.bytes.size() + frames, 128);
        return w.finish();
    };
    PcmWavAudio audio;
    ASSERT_TRUE(decodePcmWav(wav8(8000000), audio));
    EXPECT_EQ(audio.samples.size(), 8000000u);
    EXPECT_FALSE(decodePcmWav(wav8(8000001), audio));
}

TEST(PcmWavReader, WalksChunksWithPaddingAndLaterChunksOverride)
{
    // An odd-sized chunk is followed by one pad byte; the second fmt chunk is the one used.
    const auto bytes = WavBytes()
                           .fmt(1, 2, 8000, 8)
                           .put("odd ")
                           .u32(3)
                           .put("abc")
                           .u8(0)
                           .fmt(1, 1, 48000, 16)
                           .data16({ 0x4000, 0x2000 })
                           .finish();
    // The size field 3 doesn't count the pad byte. A reader that didn't skip it would look for the
    // next chunk one byte early and miss the second fmt. Read as 16-bit mono, 0x4000 and 0x2000
    // give 0.5 and 0.25; the first fmt would make them 8-bit stereo.
    PcmWavAudio audio;
    ASSERT_TRUE(decodePcmWav(bytes, audio));
    EXPECT_EQ(audio.sampleRate, 48000.0);
    EXPECT_EQ(audio.samples, (std::vector<float> { 0.5f, 0.25f }));
}

TEST(PcmWavReader, TakesRootKeyAndFirstLoopFromSmplChunk)
{
    struct Case
    {
        const char* name;
        std::uint32_t unity, loops, start, last;
        int root;
        std::uint32_t loopStart, loopEnd;
    };
    // The stored last frame is inclusive, so 1999 becomes end 2000. The audio has 3000 frames,
    // which makes 2999 the highest last frame allowed. Adding 1 to 0xFFFFFFFF in 32 bits wraps to
    // 0, so the value has to be checked before the addition. In the last case the root is dropped
    // while the loop 5 to 10 stays.
    const std::vector<Case> cases = {
        { "loop end is exclusive", 72, 1, 1000, 1999, 72, 1000, 2000 },
        { "loop up to the last frame", 60, 1, 0, 2999, 60, 0, 3000 },
        { "loop past the audio", 60, 1, 0, 3000, 60, 0, 0 },
        { "open-ended loop", 60, 1, 10, 0xFFFFFFFFu, 60, 0, 0 },
        { "start after end", 60, 1, 2000, 1000, 60, 0, 0 },
        { "no loop counted", 61, 0, 0, 0, 61, 0, 0 },
        { "unity note above 127", 128, 1, 5, 9, -1, 5, 10 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        WavBytes w;
        // The "smpl" chunk comes before the data, so the loop is met before the frame count that
        // limits it.
        w.fmt(1, 1, 44100, 16).smpl(c.unity, c.loops, c.start, c.last).dataHeader(6000);
        w.bytes.resize(w.bytes.size() + 6000, 0);
        PcmWavAudio audio;
        ASSERT_TRUE(decodePcmWav(w.finish(), audio));
        EXPECT_EQ(audio.rootKey, c.root);
        EXPECT_EQ(audio.loopStart, c.loopStart);
        EXPECT_EQ(audio.loopEnd, c.loopEnd);
    }
}
} // namespace
} // namespace kiv::synth
