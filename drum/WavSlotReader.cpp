/*
 * Decodes a WAV byte source into two float channels. The RIFF header is checked first, then the
 * chunk walk gathers the format fields and the raw data, and only when both are in hand is the
 * format judged and the audio split into left and right. Chunk order therefore doesn't matter, and
 * a file lacking either chunk fails at the format check. The span overload wraps its bytes in a
 * source and takes the same path.
 */
#include "drum/WavSlotReader.h"

#include "drum/SlotMessages.h"

#include <cstring>
#include <new>
#include <vector>

namespace kiv::drum
{
namespace
{
std::uint32_t readU16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

// Built byte by byte, low byte first, so the result doesn't depend on the machine's byte order or
// on alignment.
std::uint32_t readU32(const std::uint8_t* p) { return readU16(p) | (readU16(p + 2) << 16); }

bool isId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

struct Format
{
    // The zeros matter: if no format chunk turns up, they fail isStereo16.
    std::uint32_t tag = 0;
    std::uint32_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint32_t bits = 0;
};

// Walks the chunk list; returns a message on failure, nullptr when the list ended.
const char* readChunks(ByteSource& source, Format& format, std::vector<std::uint8_t>& data)
{
    for (;;)
    {
        std::uint8_t header[8];
        // Fewer than eight bytes left is the normal end of the list, not a failure.
        if (source.read(header, sizeof header) < sizeof header)
            return nullptr;
        const std::uint32_t size = readU32(header + 4);
        if (size > maxChunkBytes)
            return slotmessage::oversizedChunk;

        bool inside = true; // false once a skip ran past the end of the file
        if (isId(header, "fmt "))
        {
            if (size < 16)
                return slotmessage::shortFormatChunk;
            std::uint8_t body[16];
            if (source.read(body, sizeof body) < sizeof body)
                return slotmessage::truncatedFormatChunk;
            format.tag = readU16(body);
            format.channels = readU16(body + 2);
            format.sampleRate = readU32(body + 4);
            format.bits = readU16(body + 14);
            // Format chunks may be longer than the 16 bytes used here; the rest is passed over to
            // reach the next chunk.
            inside = source.skip(size - 16);
        }
        else if (isId(header, "data"))
        {
            // Checked before allocating, so a small file claiming a huge chunk costs nothing.
            if (size > source.remaining())
                return slotmessage::truncatedDataChunk;
            try
            {
                // Replaces whatever an earlier data chunk left, so the last one counts.
                data.assign(size, 0);
            }
            catch (const std::bad_alloc&)
            {
                data.clear();
                return slotmessage::oversizedChunk;
            }
            if (source.read(data.data(), size) < size)
                return slotmessage::truncatedDataChunk;
        }
        else
            inside = source.skip(size);

        // Chunks are padded to an even length and the pad byte isn't part of size: a 5-byte chunk
        // takes up 6. A pad missing at the end of the file merely ends the list.
        if (inside && (size & 1u) != 0)
            inside = source.skip(1);
        if (! inside)
            return nullptr;
    }
}

bool isStereo16(const Format& format, const std::vector<std::uint8_t>& data)
{
    // A frame is two 16-bit samples, 4 bytes, so a size that isn't a multiple of 4 would leave a
    // partial frame.
    return format.tag == 1 && format.channels == 2 && format.bits == 16 && format.sampleRate != 0 && ! data.empty()
           && data.size() % 4 == 0;
}

// The cast to int16_t brings in the sign: 0x8000 becomes -32768 and so -1.0, while 0x7fff gives
// just under 1.0.
float sampleValue(const std::uint8_t* p) { return float(std::int16_t(std::uint16_t(readU16(p)))) / 32768.0f; }
} // namespace

const char* readWavSlot(ByteSource& source, Sample& out) noexcept
{
    out.clear();

    std::uint8_t riff[12];
    if (source.read(riff, sizeof riff) < sizeof riff || ! isId(riff, "RIFF") || ! isId(riff + 8, "WAVE"))
        return slotmessage::invalidHeader;

    Format format;
    std::vector<std::uint8_t> data;
    if (const char* failure = readChunks(source, format, data))
        return failure;
    if (! isStereo16(format, data))
        return slotmessage::unsupportedFormat;

    const std::size_t frames = data.size() / 4;
    try
    {
        out.left.resize(frames);
        out.right.resize(frames);
    }
    catch (const std::bad_alloc&)
    {
        // The left channel may already have its size when the right one fails, so both are
        // emptied.
        out.clear();
        return slotmessage::oversizedChunk;
    }
    for (std::size_t i = 0; i < frames; ++i)
    {
        out.left[i] = sampleValue(&data[4 * i]);
        out.right[i] = sampleValue(&data[4 * i + 2]);
    }
    // Set last: until then the rate is 0 and isUsable() stays false.
    out.sampleRate = double(format.sampleRate);
    return "";
}

const char* readWavSlot(std::span<const std::uint8_t> bytes, Sample& out) noexcept
{
    SpanByteSource source(bytes);
    return readWavSlot(source, out);
}
} // namespace kiv::drum
