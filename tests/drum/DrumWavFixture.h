#pragma once

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

namespace kiv::drum::test
{
// Builds RIFF/WAVE files byte by byte, so each test states exactly the chunk layout it
// exercises. The RIFF size field is left at 0: the reader does not check it.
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
    WavBytes& u32(std::uint32_t v) { return u16(v).u16(v >> 16); }

    WavBytes& fmt(std::uint32_t tag = 1, std::uint32_t channels = 2, std::uint32_t rate = 44100,
                  std::uint32_t bits = 16)
    {
        const std::uint32_t block = channels * bits / 8;
        return put("fmt ").u32(16).u16(tag).u16(channels).u32(rate).u32(rate * block).u16(block).u16(bits);
    }

    // A data chunk of interleaved 16-bit values, left then right.
    WavBytes& data16(std::initializer_list<int> values)
    {
        put("data").u32(std::uint32_t(values.size() * 2));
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

    WavBytes& truncate(std::size_t size)
    {
        bytes.resize(size);
        return *this;
    }

    // The smallest valid file: stereo 16-bit, two frames.
    static WavBytes valid(std::uint32_t rate = 44100)
    {
        WavBytes w;
        w.fmt(1, 2, rate, 16).data16({1000, -1000, 2000, -2000});
        return w;
    }
};

// A fresh folder under the system temp directory, removed with everything in it.
class TempFolder
{
public:
    TempFolder()
    {
        std::random_device seed;
        path = std::filesystem::temp_directory_path()
             / ("kiv-drum-test-" + std::to_string(seed()) + "-" + std::to_string(seed()));
        std::filesystem::create_directories(path);
    }
    ~TempFolder()
    {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    void write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        std::ofstream out(path / name, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    std::filesystem::path path;
};
} // namespace kiv::drum::test
