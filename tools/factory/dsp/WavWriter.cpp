/*
 * Turns double-precision samples into complete 16-bit WAV images in memory, and writes such an
 * image to disk. Each encoder works out the exact byte count first, then fills a buffer of that
 * size from front to back: header, sampler chunk for mono, sample data. The size sums and the put
 * calls must change together, because ByteWriter stores by index and never grows.
 */
#include "tools/factory/dsp/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kiv::factory
{
namespace
{
// Little-endian writer into a buffer sized up front, so encoding never reallocates.
class ByteWriter
{
public:
    explicit ByteWriter(std::size_t size) : bytes(size, 0) { }

    void put16(std::uint16_t v)
    {
        bytes[at++] = static_cast<std::uint8_t>(v);
        bytes[at++] = static_cast<std::uint8_t>(v >> 8);
    }

    void put32(std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at++] = static_cast<std::uint8_t>(v >> (8 * i));
    }

    void tag(const char* text)
    {
        for (int i = 0; i < 4; ++i)
            bytes[at++] = static_cast<std::uint8_t>(text[i]);
    }

    // Moves the buffer out, so the writer is spent after this call.
    std::vector<std::uint8_t> take() { return std::move(bytes); }

private:
    std::vector<std::uint8_t> bytes;
    std::size_t at = 0;
};

constexpr std::size_t headerBytes = 12 + 8 + 16 + 8; // RIFF, "fmt ", its body, "data" header

// Eight bytes of tag and size, then nine 32-bit fields (36), or fifteen (60) with a loop. The loop
// test must match the one in putSampler.
std::size_t samplerBytes(const WaveMarkers& markers) { return 8 + (markers.loopStart < markers.loopEnd ? 60 : 36); }

void putHeader(ByteWriter& out, std::size_t total, std::uint16_t channels, std::uint32_t rate)
{
    out.tag("RIFF");
    // The RIFF size leaves out the tag and the size field itself, 8 bytes together.
    out.put32(static_cast<std::uint32_t>(total - 8));
    out.tag("WAVE");
    out.tag("fmt ");
    out.put32(16);
    out.put16(1); // integer PCM
    out.put16(channels);
    out.put32(rate);
    // Bytes per second: mono at 44100 gives 88200, stereo 176400. The next field is bytes per
    // frame.
    out.put32(rate * channels * 2u);
    out.put16(static_cast<std::uint16_t>(channels * 2u));
    out.put16(16);
}

void putSampler(ByteWriter& out, std::uint32_t rate, const WaveMarkers& markers)
{
    const bool looped = markers.loopStart < markers.loopEnd;
    out.tag("smpl");
    out.put32(looped ? 60u : 36u);
    out.put32(0); // manufacturer
    out.put32(0); // product
    out.put32(static_cast<std::uint32_t>(1.0e9 / rate)); // sample period, ns
    // Clamped before the cast, so a negative key is stored as 0 and not as a huge unsigned number.
    out.put32(static_cast<std::uint32_t>(std::clamp(markers.rootKey, 0, 127)));
    out.put32(0); // pitch fraction
    out.put32(0); // SMPTE format
    out.put32(0); // SMPTE offset
    out.put32(looped ? 1u : 0u);
    out.put32(0); // sampler data
    if (looped)
    {
        out.put32(0); // cue point id
        out.put32(0); // forward loop
        out.put32(markers.loopStart);
        // The subtraction cannot wrap, since a loop has loopEnd above loopStart: 100 and 300 store
        // 299 and play 200 frames.
        out.put32(markers.loopEnd - 1); // the chunk stores the last frame, inclusive
        out.put32(0); // fraction
        out.put32(0); // play count: forever
    }
}
} // namespace

std::int16_t toPcm16(double value)
{
    // Full scale is uneven: -1.0 gives -32768 exactly, while 1.0 gives 32768 and is held at 32767.
    const double scaled = std::round(value * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

std::vector<std::uint8_t> encodeStereo16(const std::vector<double>& left, const std::vector<double>& right,
                                         std::uint32_t rate)
{
    // The longer channel is cut to the shorter one.
    const std::size_t frames = std::min(left.size(), right.size());
    const std::size_t total = headerBytes + frames * 4;
    ByteWriter out(total);
    putHeader(out, total, 2, rate);
    out.tag("data");
    out.put32(static_cast<std::uint32_t>(frames * 4));
    for (std::size_t i = 0; i < frames; ++i)
    {
        // The unsigned cast keeps the two's complement bits, so -1 is written as FF FF.
        out.put16(static_cast<std::uint16_t>(toPcm16(left[i])));
        out.put16(static_cast<std::uint16_t>(toPcm16(right[i])));
    }
    return out.take();
}

std::vector<std::uint8_t> encodeMono16(const std::vector<double>& samples, std::uint32_t rate,
                                       const WaveMarkers& markers)
{
    const std::size_t total = headerBytes + samplerBytes(markers) + samples.size() * 2;
    ByteWriter out(total);
    putHeader(out, total, 1, rate);
    putSampler(out, rate, markers);
    out.tag("data");
    out.put32(static_cast<std::uint32_t>(samples.size() * 2));
    for (double x : samples)
        out.put16(static_cast<std::uint16_t>(toPcm16(x)));
    return out.take();
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (! file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late failure such as a full disk shows in the
    // state tested next.
    file.close();
    return static_cast<bool>(file);
}
} // namespace kiv::factory
