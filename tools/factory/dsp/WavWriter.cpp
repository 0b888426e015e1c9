#include "tools/factory/dsp/WavWriter.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace kiv::factory
{
namespace
{
void put32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void put16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putTag(std::vector<std::uint8_t>& out, const char* tag)
{
    out.insert(out.end(), tag, tag + 4);
}

void putFormat(std::vector<std::uint8_t>& out, std::uint16_t channels, std::uint32_t rate)
{
    putTag(out, "fmt ");
    put32(out, 16);
    put16(out, 1); // integer PCM
    put16(out, channels);
    put32(out, rate);
    put32(out, rate * channels * 2u);
    put16(out, static_cast<std::uint16_t>(channels * 2u));
    put16(out, 16);
}

void putSampler(std::vector<std::uint8_t>& out, std::uint32_t rate, const WaveMarkers& markers)
{
    const bool looped = markers.loopStart < markers.loopEnd;
    putTag(out, "smpl");
    put32(out, looped ? 60u : 36u);
    put32(out, 0);                                   // manufacturer
    put32(out, 0);                                   // product
    put32(out, static_cast<std::uint32_t>(1.0e9 / rate)); // sample period, ns
    put32(out, static_cast<std::uint32_t>(std::clamp(markers.rootKey, 0, 127)));
    put32(out, 0); // pitch fraction
    put32(out, 0); // SMPTE format
    put32(out, 0); // SMPTE offset
    put32(out, looped ? 1u : 0u);
    put32(out, 0); // sampler data
    if (looped)
    {
        put32(out, 0); // cue point id
        put32(out, 0); // forward loop
        put32(out, markers.loopStart);
        put32(out, markers.loopEnd - 1); // the chunk stores the last frame, inclusive
        put32(out, 0);                   // fraction
        put32(out, 0);                   // play count: forever
    }
}

void finishRiff(std::vector<std::uint8_t>& out)
{
    const auto size = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i)
        out[4 + i] = static_cast<std::uint8_t>(size >> (8 * i));
}
} // namespace

std::int16_t toPcm16(double value)
{
    const double scaled = std::round(value * 32768.0);
    return static_cast<std::int16_t>(std::clamp(scaled, -32768.0, 32767.0));
}

std::vector<std::uint8_t> encodeStereo16(const std::vector<double>& left, const std::vector<double>& right,
                                         std::uint32_t rate)
{
    const std::size_t frames = std::min(left.size(), right.size());
    std::vector<std::uint8_t> out;
    out.reserve(44 + frames * 4);
    putTag(out, "RIFF");
    put32(out, 0);
    putTag(out, "WAVE");
    putFormat(out, 2, rate);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(frames * 4));
    for (std::size_t i = 0; i < frames; ++i)
    {
        put16(out, static_cast<std::uint16_t>(toPcm16(left[i])));
        put16(out, static_cast<std::uint16_t>(toPcm16(right[i])));
    }
    finishRiff(out);
    return out;
}

std::vector<std::uint8_t> encodeMono16(const std::vector<double>& samples, std::uint32_t rate,
                                       const WaveMarkers& markers)
{
    std::vector<std::uint8_t> out;
    out.reserve(44 + 68 + samples.size() * 2);
    putTag(out, "RIFF");
    put32(out, 0);
    putTag(out, "WAVE");
    putFormat(out, 1, rate);
    putSampler(out, rate, markers);
    putTag(out, "data");
    put32(out, static_cast<std::uint32_t>(samples.size() * 2));
    for (double x : samples)
        put16(out, static_cast<std::uint16_t>(toPcm16(x)));
    finishRiff(out);
    return out;
}

bool writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file)
        return false;
    file.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    file.close();
    return static_cast<bool>(file);
}
} // namespace kiv::factory
