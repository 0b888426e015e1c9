/*
 * Checks how the bytes of one WAV file become a stereo sample or a failure message. The tests
 * assemble files chunk by chunk, run readWavSlot on them and compare both the returned message and
 * the sample. An empty message means success, and a failure has to leave the sample empty even if
 * it held data before. Only 16-bit stereo PCM with a non-zero rate is accepted. Chunks may come in
 * any order, and the last format and data chunks count. A wrapper around the byte source shows
 * that claimed sizes are not believed before the bytes are there.
 */
#include "drum/SlotMessages.h"
#include "drum/WavSlotReader.h"

#include "drum/DrumWavFixture.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace kiv::drum
{
namespace
{
using test::WavBytes;

// Returns a std::string so that the checks compare the text of a message and not its address.
std::string readMessage(const WavBytes& wav, Sample& sample) { return readWavSlot(wav.bytes, sample); }

TEST(WavSlotReader, ValidFileConvertsEachChannelOverFullSixteenBitRange)
{
    WavBytes wav;
    // Values alternate left and right, so four of them make two frames. Each is divided by 32768,
    // which maps -32768 to exactly -1 while 32767 stays just below 1.
    wav.fmt(1, 2, 22050, 16).data16({ -32768, 32767, 16384, -1 });
    Sample sample;
    EXPECT_EQ(readMessage(wav, sample), "");
    ASSERT_TRUE(sample.isUsable());
    EXPECT_EQ(sample.sampleRate, 22050.0);
    ASSERT_EQ(sample.left.size(), 2u);
    EXPECT_EQ(sample.left[0], -1.0f);
    EXPECT_EQ(sample.right[0], 32767.0f / 32768.0f);
    EXPECT_EQ(sample.left[1], 0.5f);
    EXPECT_EQ(sample.right[1], -1.0f / 32768.0f);
}

struct FailureCase
{
    const char* name;
    WavBytes wav;
    const char* message;
};

// Builds a bare file header from two tags with a size field between them. The bytes are cleared
// first because a new WavBytes already starts with a header. With "WAV" the result is 4 + 4 + 3 =
// 11 bytes, one short of a full header.
WavBytes header(const char* riff, const char* wave)
{
    WavBytes w;
    w.bytes.clear();
    w.put(riff).u32(0).put(wave);
    return w;
}

TEST(WavSlotReader, EachFailureGivesItsMessageAndLeavesTheSlotEmpty)
{
    WavBytes fmtCut;
    // The chunk claims 16 bytes but holds 2 + 2 + 4 = 8.
    fmtCut.put("fmt ").u32(16).u16(1).u16(2).u32(44100);

    WavBytes dataCut = WavBytes();
    // Six values take 12 bytes. Cutting 3 leaves 9, so the file ends before the data its chunk
    // claims.
    dataCut.fmt().data16({ 1, 2, 3, 4, 5, 6 }).truncate(dataCut.bytes.size() - 3);

    WavBytes mono, eightBit, twentyFour, floats, extensible, zeroRate, noData, sixBytes;
    mono.fmt(1, 1, 44100, 16).data16({ 1, 2 });
    eightBit.fmt(1, 2, 44100, 8).data16({ 1, 2 });
    twentyFour.fmt(1, 2, 44100, 24).data16({ 1, 2, 3 });
    floats.fmt(3, 2, 44100, 32).data16({ 1, 2, 3, 4 });
    // Extensible header around what is really 16-bit stereo data: still refused.
    extensible.put("fmt ").u32(40).u16(0xFFFE).u16(2).u32(44100).u32(176400).u16(4).u16(16);
    extensible.u16(22).u16(16).u32(3).u32(1).u32(0x00100000).u32(0xAA000080).u32(0x719B3800);
    extensible.data16({ 1, 2 });
    zeroRate.fmt(1, 2, 0, 16).data16({ 1, 2 });
    noData.fmt();
    // Three values make 6 bytes, which is one and a half stereo frames of 4 bytes. The incomplete
    // frame makes the whole file unsupported.
    sixBytes.fmt().data16({ 1, 2, 3 });

    WavBytes oversized;
    // One byte over the limit, on a chunk the reader has no use for: the size check applies to
    // unknown chunks as well.
    oversized.fmt().put("LIST").u32(1000000001);
    WavBytes shortFmt;
    // All 14 claimed bytes are present, so the refusal comes from the claimed size being under 16
    // and not from the end of the file.
    shortFmt.put("fmt ").u32(14).u16(1).u16(2).u32(44100).u32(176400).u16(4);

    const FailureCase cases[] = {
        { "empty file", header("", ""), slotmessage::invalidHeader },
        { "eleven bytes", header("RIFF", "WAV"), slotmessage::invalidHeader },
        { "not RIFF", header("RIFX", "WAVE"), slotmessage::invalidHeader },
        { "not WAVE", header("RIFF", "AVI "), slotmessage::invalidHeader },
        { "chunk above one billion", oversized, slotmessage::oversizedChunk },
        { "format chunk of 14", shortFmt, slotmessage::shortFormatChunk },
        { "file ends inside format", fmtCut, slotmessage::truncatedFormatChunk },
        { "file ends inside data", dataCut, slotmessage::truncatedDataChunk },
        { "mono", mono, slotmessage::unsupportedFormat },
        { "8-bit", eightBit, slotmessage::unsupportedFormat },
        { "24-bit", twentyFour, slotmessage::unsupportedFormat },
        { "32-bit float", floats, slotmessage::unsupportedFormat },
        { "extensible", extensible, slotmessage::unsupportedFormat },
        { "rate 0", zeroRate, slotmessage::unsupportedFormat },
        { "no data chunk", noData, slotmessage::unsupportedFormat },
        { "data of 6 bytes", sixBytes, slotmessage::unsupportedFormat },
    };
    for (const FailureCase& c : cases)
    {
        SCOPED_TRACE(c.name);
        Sample sample;
        // The sample starts with old content, so the checks below prove that a failed read clears
        // both channels and the rate.
        sample.left = { 0.25f };
        sample.right = { 0.25f };
        sample.sampleRate = 48000.0;
        EXPECT_EQ(readMessage(c.wav, sample), c.message);
        EXPECT_TRUE(sample.left.empty());
        EXPECT_TRUE(sample.right.empty());
        EXPECT_EQ(sample.sampleRate, 0.0);
    }
}

TEST(WavSlotReader, ChunkOrderAndOddSizedChunksDoNotMatter)
{
    // The data arrives before its format is known, so the format can only be judged once the
    // chunks have been read.
    WavBytes dataFirst;
    dataFirst.data16({ 100, 200 }).fmt();

    // Odd-sized unknown chunks are followed by a pad byte the reader must skip.
    WavBytes padded;
    padded.chunk("junk", 3).fmt().chunk("LIST", 1).data16({ 100, 200 });

    // A second data chunk replaces the first; a later fmt overrides an earlier one.
    WavBytes replaced;
    // The first format, mono and 8-bit, would be refused by itself. The file loads only because
    // the check uses the format that came last.
    replaced.fmt(1, 1, 8000, 8).data16({ 9, 9, 9, 9 }).fmt(1, 2, 32000, 16).data16({ 100, 200 });

    for (const WavBytes* wav : { &dataFirst, &padded, &replaced })
    {
        Sample sample;
        EXPECT_EQ(readMessage(*wav, sample), "");
        ASSERT_EQ(sample.left.size(), 1u);
        EXPECT_EQ(sample.left[0], 100.0f / 32768.0f);
        EXPECT_EQ(sample.right[0], 200.0f / 32768.0f);
    }
}

TEST(WavSlotReader, FileCutInsideALaterChunkKeepsTheDataAlreadyRead)
{
    WavBytes cutHeader = WavBytes::valid();
    cutHeader.put("LI"); // half a chunk header
    WavBytes cutBody = WavBytes::valid();
    cutBody.put("LIST").u32(100).u32(0); // body claims 100, has 4
    WavBytes cutPad = WavBytes::valid();
    cutPad.put("LIST").u32(1).u8(7); // pad byte missing at the very end

    // In all three the format and data are complete before the cut, so both frames of the valid
    // file must survive without a message.
    for (const WavBytes* wav : { &cutHeader, &cutBody, &cutPad })
    {
        Sample sample;
        EXPECT_EQ(readMessage(*wav, sample), "");
        EXPECT_EQ(sample.left.size(), 2u);
    }
}

// Passes bytes through and remembers the largest read asked for: a reader that trusted a
// claimed size would have allocated and asked for that many bytes.
class ProbeSource final : public ByteSource
{
public:
    explicit ProbeSource(std::span<const std::uint8_t> bytes) : inner(bytes) { }
    std::size_t read(std::uint8_t* destination, std::size_t count) noexcept override
    {
        // Records the size asked for and not the number of bytes delivered, since a short file
        // would hide an excessive request.
        largestRead = std::max(largestRead, count);
        return inner.read(destination, count);
    }
    bool skip(std::uint64_t count) noexcept override { return inner.skip(count); }
    std::uint64_t remaining() const noexcept override { return inner.remaining(); }

    std::size_t largestRead = 0;

private:
    SpanByteSource inner;
};

TEST(WavSlotReader, HugeClaimedDataSizeInASmallFileIsTruncatedNotAllocated)
{
    // 1,000,000,000 bytes claimed (the largest size allowed) in a file of under 60 bytes.
    WavBytes wav;
    wav.fmt().put("data").u32(1000000000).u32(0x12345678);
    // Only 4 of the claimed bytes exist, so the reader has to compare the claim with what remains
    // before it reads.
    ProbeSource source(wav.bytes);
    Sample sample;
    EXPECT_EQ(std::string(readWavSlot(source, sample)), slotmessage::truncatedDataChunk);
    EXPECT_FALSE(sample.isUsable());
    // No single read may ask for more bytes than the entire file holds.
    EXPECT_LE(source.largestRead, wav.bytes.size());

    WavBytes maxSize;
    // The largest value a 32-bit size can hold is above the limit, so it is refused as oversized
    // before the missing body matters.
    maxSize.fmt().put("data").u32(0xFFFFFFFF);
    EXPECT_EQ(readMessage(maxSize, sample), slotmessage::oversizedChunk);
}
} // namespace
} // namespace kiv::drum
