#pragma once

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

#include <unistd.h>

namespace kiv::test
{
// Builds RIFF/WAVE files byte by byte, so each test states exactly the chunk
// layout it exercises. The RIFF size field stays 0 in `bytes` (the readers do
// not check it); finish() returns the bytes with it filled in.
class WavBytes
{
public:
    std::vector<std::uint8_t> bytes;

    WavBytes() { put("RIFF").u32(0).put("WAVE"); }

    WavBytes& put(const char* text)
    {
        for (const char* c = text; *c != '\0'; ++c)
            bytes.push_back(std::uint8_t(*c));
        return *this;
    }
    WavBytes& u8(std::uint32_t v)
    {
        bytes.push_back(std::uint8_t(v));
        return *this;
    }
    WavBytes& u16(std::uint32_t v) { return u8(v).u8(v >> 8); }
    WavBytes& u24(std::uint32_t v) { return u8(v).u8(v >> 8).u8(v >> 16); }
    WavBytes& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }
    WavBytes& f32(float f)
    {
        std::uint32_t v;
        std::memcpy(&v, &f, sizeof v);
        return u32(v);
    }

    WavBytes& fmt(std::uint32_t tag = 1, std::uint32_t channels = 2, std::uint32_t rate = 44100,
                  std::uint32_t bits = 16)
    {
        const std::uint32_t block = channels * bits / 8;
        return put("fmt ").u32(16).u16(tag).u16(channels).u32(rate).u32(rate * block).u16(block).u16(bits);
    }

    // A data chunk header; the caller appends the sample bytes.
    WavBytes& dataHeader(std::uint32_t size) { return put("data").u32(size); }

    // A data chunk of 16-bit values (interleaved when stereo).
    WavBytes& data16(std::initializer_list<int> values)
    {
        dataHeader(std::uint32_t(values.size() * 2));
        for (int v : values)
            u16(std::uint32_t(v));
        return *this;
    }

    // Any chunk with size bytes of filler, plus the pad byte when size is odd.
    WavBytes& chunk(const char* id, std::uint32_t size)
    {
        put(id).u32(size);
        for (std::uint32_t i = 0; i < size; ++i)
            u8(0xAB);
        if (size & 1u)
            u8(0);
        return *this;
    }

    // A "smpl" chunk with the unity note and, when loops > 0, one loop start..last.
    WavBytes& smpl(std::uint32_t unity, std::uint32_t loops, std::uint32_t start = 0, std::uint32_t last = 0)
    {
        put("smpl").u32(loops > 0 ? 60 : 36);
        u32(0).u32(0).u32(0).u32(unity).u32(0).u32(0).u32(0).u32(loops).u32(0);
        if (loops > 0)
            u32(0).u32(0).u32(start).u32(last).u32(0).u32(0);
        return *this;
    }

    WavBytes& truncate(std::size_t size)
    {
        bytes.resize(size);
        return *this;
    }

    std::vector<std::uint8_t> finish() const
    {
        std::vector<std::uint8_t> out = bytes;
        const std::uint32_t riff = std::uint32_t(out.size() - 8);
        for (int i = 0; i < 4; ++i)
            out[std::size_t(4 + i)] = std::uint8_t(riff >> (8 * i));
        return out;
    }

    // The smallest valid drum file: stereo 16-bit, two frames.
    static WavBytes valid(std::uint32_t rate = 44100)
    {
        WavBytes w;
        w.fmt(1, 2, rate, 16).data16({1000, -1000, 2000, -2000});
        return w;
    }
};

// A 16-bit mono file of the given length whose samples all hold value.
inline std::vector<std::uint8_t> monoWav16(std::uint32_t frames, int value = 1000, std::uint32_t rate = 44100)
{
    WavBytes w;
    w.fmt(1, 1, rate, 16).dataHeader(frames * 2);
    for (std::uint32_t i = 0; i < frames; ++i)
        w.u16(std::uint32_t(value));
    return w.finish();
}

inline void writeFile(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

inline void writeText(const std::filesystem::path& path, const std::string& text)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A fresh folder under the system temp folder, removed with everything in it.
class TempFolder
{
public:
    TempFolder()
    {
        static int counter = 0;
        const auto base = std::filesystem::temp_directory_path();
        for (;;)
        {
            path = base / ("kiv-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
            if (std::filesystem::create_directory(path))
                break;
        }
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const { writeFile(path / name, bytes); }

    std::filesystem::path path;
};
} // namespace kiv::test
