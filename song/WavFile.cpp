/*
 * Encodes stereo float audio as WAV bytes and puts the finished file in place in one step. Each
 * block is converted in a reused buffer and appended to a temporary file, which is later closed,
 * shortened if asked and renamed to its final name. The calls go open, write as often as needed,
 * then finish, or close followed by commit. A failed open or write leaves the temporary file for
 * discard or the destructor to remove.
 */
#include "song/WavFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <system_error>

namespace kiv::song
{
namespace
{
// Low byte first, as WAV is little-endian: 0x1234 goes out as 0x34, 0x12.
void put16(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(tag[i]));
}

// Two factors let both ends of the signed range be reached without overflow: at 16 bits 1.0 gives
// 32767 and -1.0 gives -32768.
std::int32_t scaled(float sample, double positive, double negative)
{
    const double v = std::fmax(-1.0, std::fmin(1.0, static_cast<double>(sample)));
    return static_cast<std::int32_t>(std::round(v * (v >= 0.0 ? positive : negative)));
}
} // namespace

// The size after "RIFF" counts everything behind that field: 100 frames at 16 bits are 400 data
// bytes, so it holds 436 in a file of 444. The sizes are 32-bit and wrap silently, so the caller
// must keep `frames` within the limits in the header.
std::vector<std::uint8_t> wavHeader(int sampleRate, int bitsPerSample, std::uint64_t frames)
{
    const bool isFloat = bitsPerSample == 32;
    const auto dataBytes = static_cast<std::uint32_t>(frames * 2u * static_cast<std::uint64_t>(bitsPerSample) / 8u);
    std::vector<std::uint8_t> out;
    putTag(out, "RIFF");
    put32(out, dataBytes + (isFloat ? 38u : 36u));
    putTag(out, "WAVE");
    putTag(out, "fmt ");
    put32(out, isFloat ? 18u : 16u);
    put16(out, isFloat ? 3u : 1u);
    put16(out, 2u);
    put32(out, static_cast<std::uint32_t>(sampleRate));
    put32(out, static_cast<std::uint32_t>(sampleRate) * static_cast<std::uint32_t>(bitsPerSample) * 2u / 8u);
    // Bytes per frame, both channels together: 24 bits give 6.
    put16(out, static_cast<std::uint32_t>(bitsPerSample / 4));
    put16(out, static_cast<std::uint32_t>(bitsPerSample));
    // The float format chunk is 18 bytes long, and these two are its empty extension's size.
    if (isFloat)
        put16(out, 0u);
    putTag(out, "data");
    put32(out, dataBytes);
    return out;
}

void appendSample(std::vector<std::uint8_t>& out, float sample, int bitsPerSample)
{
    if (! std::isfinite(sample))
        sample = 0.0f;
    if (bitsPerSample == 32)
    {
        std::uint32_t bitsOf = 0;
        std::memcpy(&bitsOf, &sample, sizeof bitsOf);
        put32(out, bitsOf);
    }
    else if (bitsPerSample == 16)
    {
        // The unsigned cast keeps the two's complement bits, so -1.0 is stored as 0x8000.
        put16(out, static_cast<std::uint32_t>(scaled(sample, 32767.0, 32768.0)) & 0xffffu);
    }
    else
    {
        const auto v = static_cast<std::uint32_t>(scaled(sample, 8388607.0, 8388608.0));
        out.push_back(static_cast<std::uint8_t>(v & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xff));
        out.push_back(static_cast<std::uint8_t>((v >> 16) & 0xff));
    }
}

WavFileWriter::~WavFileWriter() { discard(); }

// "mix.wav" becomes ".mix.wav.partial" in the same folder, which keeps the final rename within one
// directory.
std::filesystem::path WavFileWriter::temporaryPathFor(const std::filesystem::path& path)
{
    std::string name(1, '.');
    name.append(path.filename().string());
    name.append(".partial");
    auto temp = path;
    temp.replace_filename(name);
    return temp;
}

bool WavFileWriter::open(const std::filesystem::path& path, int sampleRate, int bitsPerSample, std::uint64_t frames)
{
    discard();
    finalPath = path;
    tempPath = temporaryPathFor(path);
    bits = bitsPerSample;
    rate = sampleRate;
    written = 0;
    closed = false;
    file = std::fopen(tempPath.c_str(), "wb");
    if (file == nullptr)
        return false;
    const auto header = wavHeader(sampleRate, bitsPerSample, frames);
    return std::fwrite(header.data(), 1, header.size(), file) == header.size();
}

bool WavFileWriter::write(const float* left, const float* right, int frames)
{
    if (file == nullptr)
        return false;
    scratch.clear();
    for (int i = 0; i < frames; ++i)
    {
        appendSample(scratch, left[i], bits);
        appendSample(scratch, right[i], bits);
    }
    // `written` grows only after a whole block went out, so commit never counts a partly written
    // one.
    if (std::fwrite(scratch.data(), 1, scratch.size(), file) != scratch.size())
        return false;
    written += static_cast<std::uint64_t>(std::max(frames, 0));
    return true;
}

// Nothing is cut here, so the header from open stands and its frame count must equal the frames
// written.
bool WavFileWriter::finish() { return close() && commit(written); }

bool WavFileWriter::close()
{
    if (file == nullptr)
        return false;
    const bool flushed = std::fflush(file) == 0 && std::ferror(file) == 0;
    const bool closedOk = std::fclose(file) == 0;
    // Cleared before discard can run, which would otherwise close the same handle twice.
    file = nullptr;
    if (! flushed || ! closedOk)
    {
        discard();
        return false;
    }
    closed = true;
    return true;
}

bool WavFileWriter::commit(std::uint64_t frames)
{
    if (! closed || tempPath.empty())
        return false;
    closed = false;
    if (frames < written)
    {
        // A shorter file: the data chunk ends early and the header says so.
        const auto header = wavHeader(rate, bits, frames);
        // Keeping 600 of 1000 frames at 24 bits leaves 44 + 600 * 6 = 3644 bytes.
        const auto bytes =
            static_cast<std::uint64_t>(header.size()) + frames * 2u * static_cast<std::uint64_t>(bits / 8);
        std::error_code error;
        std::filesystem::resize_file(tempPath, bytes, error);
        // "r+b" overwrites the header in place; "wb" would empty the file.
        std::FILE* out = error ? nullptr : std::fopen(tempPath.c_str(), "r+b");
        const bool rewritten = out != nullptr && std::fwrite(header.data(), 1, header.size(), out) == header.size();
        const bool shut = out != nullptr && std::fclose(out) == 0;
        if (! rewritten || ! shut)
        {
            discard();
            return false;
        }
        written = frames;
    }
    std::error_code error;
    std::filesystem::rename(tempPath, finalPath, error);
    if (error)
    {
        discard();
        return false;
    }
    // The temporary name is gone now, so a later discard has nothing to remove.
    tempPath.clear();
    return true;
}

void WavFileWriter::discard()
{
    if (file != nullptr)
    {
        std::fclose(file);
        file = nullptr;
    }
    if (! tempPath.empty())
    {
        std::error_code ignored;
        std::filesystem::remove(tempPath, ignored);
        tempPath.clear();
    }
}
} // namespace kiv::song
