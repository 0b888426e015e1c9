/*
 * Turns the bytes of a wave file into mono float samples with a sample rate, root key and loop.
 * decodePcmWav first walks the chunk list and only notes where the chunks it needs lie, so they
 * may come in any order. It then checks the format and derives the frame size that bounds the
 * sample reads. Samples go into a local vector, and out is written only after the last step that
 * can fail.
 */
#include "synth/PcmWavReader.h"

#include <cmath>
#include <cstring>
#include <new>

namespace kiv::synth
{
namespace
{
struct ChunkRef
{
    std::size_t offset = 0;
    std::size_t size = 0;
    bool found = false;
};

std::uint32_t readU16(const std::uint8_t* p) { return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8); }

std::uint32_t readU32(const std::uint8_t* p)
{
    return std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16) | (std::uint32_t(p[3]) << 24);
}

bool isId(const std::uint8_t* p, const char* id) { return std::memcmp(p, id, 4) == 0; }

// Passing this test makes bits / 8 a whole number from 1 to 4, so with at least one channel the
// frame size used as a divisor is not zero.
bool isSupportedFormat(std::uint32_t tag, std::uint32_t bits)
{
    if (tag == 1)
        return bits == 8 || bits == 16 || bits == 24 || bits == 32;
    return tag == 3 && bits == 32;
}

// One sample of the given format at p, scaled to -1..1 for integers. False for a float
// that is infinite or not a number.
bool decodeSample(const std::uint8_t* p, std::uint32_t tag, std::uint32_t bits, double& value)
{
    switch (bits)
    {
        // Eight-bit samples are unsigned around 128: 0 gives -1, 128 gives 0 and 255 gives
        // 0.9921875.
        case 8: value = (double(p[0]) - 128.0) / 128.0; return true;
        case 16: value = double(std::int16_t(readU16(p))) / 32768.0; return true;
        case 24:
        {
            std::int32_t v =
                std::int32_t(std::uint32_t(p[0]) | (std::uint32_t(p[1]) << 8) | (std::uint32_t(p[2]) << 16));
            // Bit 23 is the sign and has to be carried into the wider type: 0xFFFFFF is 16777215,
            // and less 16777216 it becomes -1.
            if (v & 0x800000)
                v -= 0x1000000;
            value = double(v) / 8388608.0;
            return true;
        }
        default: break;
    }
    // Only the two 32-bit formats get this far, so the tag alone tells integer from float. Floats
    // are passed on unscaled.
    const std::uint32_t raw = readU32(p);
    if (tag == 1)
    {
        value = double(std::int32_t(raw)) / 2147483648.0;
        return true;
    }
    float f;
    std::memcpy(&f, &raw, sizeof f);
    value = f;
    return std::isfinite(f);
}
} // namespace

bool decodePcmWav(std::span<const std::uint8_t> bytes, PcmWavAudio& out) noexcept
{
    const std::size_t size = bytes.size();
    if (size < pcmwav::minFileBytes || size > pcmwav::maxFileBytes)
        return false;
    const std::uint8_t* base = bytes.data();
    if (! isId(base, "RIFF") || ! isId(base + 8, "WAVE"))
        return false;

    ChunkRef fmt, data, smpl;
    std::size_t pos = 12;
    // The pad byte added below can put pos one past size, so pos < size is tested first; otherwise
    // size - pos would wrap to a huge value.
    while (pos < size && size - pos >= 8)
    {
        const std::uint8_t* header = base + pos;
        const std::size_t chunkSize = readU32(header + 4);
        const std::size_t body = pos + 8;
        // Compared by subtraction because body + chunkSize could wrap where std::size_t has 32
        // bits.
        if (chunkSize > size - body)
            return false;
        // A repeated chunk replaces the earlier one, while a "fmt " or "smpl" chunk too short for
        // its fixed fields is passed over as if absent.
        if (isId(header, "fmt ") && chunkSize >= 16)
            fmt = { body, chunkSize, true };
        else if (isId(header, "data"))
            data = { body, chunkSize, true };
        else if (isId(header, "smpl") && chunkSize >= 36)
            smpl = { body, chunkSize, true };
        // Chunks start on even offsets, so a body of 5 bytes is followed by one pad byte that its
        // size does not count.
        pos = body + chunkSize + (chunkSize & 1);
    }
    if (! fmt.found || ! data.found)
        return false;

    const std::uint8_t* f = base + fmt.offset;
    const std::uint32_t tag = readU16(f);
    const std::uint32_t channels = readU16(f + 2);
    const std::uint32_t rate = readU32(f + 4);
    const std::uint32_t bits = readU16(f + 14);
    if (! isSupportedFormat(tag, bits) || channels < 1 || channels > 2)
        return false;
    if (rate < pcmwav::minSampleRate || rate > pcmwav::maxSampleRate)
        return false;
    const std::size_t bytesPerSample = bits / 8;
    const std::size_t frameBytes = channels * bytesPerSample;
    if (data.size == 0 || data.size % frameBytes != 0)
        return false;
    const std::size_t frames = data.size / frameBytes;
    if (frames > pcmwav::maxFrames)
        return false;

    std::vector<float> samples;
    try
    {
        samples.resize(frames);
    }
    catch (const std::bad_alloc&)
    {
        return false;
    }
    const std::uint8_t* p = base + data.offset;
    for (std::size_t i = 0; i < frames; ++i)
    {
        double sum = 0.0;
        for (std::uint32_t c = 0; c < channels; ++c, p += bytesPerSample)
        {
            double value = 0.0;
            if (! decodeSample(p, tag, bits, value))
                return false;
            sum += value;
        }
        // Averaging rather than adding keeps stereo in range: 0.5 and -0.25 give 0.125.
        samples[i] = float(sum / double(channels));
    }

    int rootKey = -1;
    std::uint32_t loopStart = 0, loopEnd = 0;
    if (smpl.found)
    {
        const std::uint8_t* s = base + smpl.offset;
        const std::uint32_t unity = readU32(s + 12);
        if (unity < 128)
            rootKey = int(unity);
        // 60 bytes are the 36 fixed ones plus one loop record of 24, which covers the reads at 44
        // and 48.
        if (smpl.size >= 60 && readU32(s + 28) != 0)
        {
            const std::uint32_t start = readU32(s + 44);
            const std::uint32_t last = readU32(s + 48);
            // The stored end is the last looped frame; 0xFFFFFFFF marks no loop.
            const std::uint64_t end = std::uint64_t(last) + 1;
            // With 200 frames, start 100 and last 199 give the loop 100..200; a last of 200 gives
            // end 201 and the loop is dropped, though the audio is still accepted.
            if (last != 0xFFFFFFFFu && start < end && end <= frames)
            {
                loopStart = start;
                loopEnd = std::uint32_t(end);
            }
        }
    }

    out.samples = std::move(samples);
    out.sampleRate = double(rate);
    out.rootKey = rootKey;
    out.loopStart = loopStart;
    out.loopEnd = loopEnd;
    return true;
}
} // namespace kiv::synth
