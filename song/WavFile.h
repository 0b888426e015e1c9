#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <vector>

namespace kiv::song
{
// Largest data chunk a RIFF file can describe with the header we write.
constexpr std::uint64_t kMaxPcmDataBytes = 4294967251ull;
constexpr std::uint64_t kMaxFloatDataBytes = 4294967247ull;

// The 44-byte (PCM) or 46-byte (float) header of a stereo file of `frames` frames.
std::vector<std::uint8_t> wavHeader(int sampleRate, int bitsPerSample, std::uint64_t frames);

// Appends one sample: 16 and 24 bits clamp and scale asymmetrically, rounding
// half away from zero; 32 bits keeps the float as it is. Not-finite becomes 0.
void appendSample(std::vector<std::uint8_t>& out, float sample, int bitsPerSample);

// A stereo WAV written under a temporary name beside its final one and renamed
// over it only when complete, so a failed or cancelled write never destroys an
// earlier good file. Destroying an unfinished writer removes the temporary.
class WavFileWriter
{
public:
    WavFileWriter() = default;
    ~WavFileWriter();
    WavFileWriter(const WavFileWriter&) = delete;
    WavFileWriter& operator=(const WavFileWriter&) = delete;

    // Creates the temporary file and writes the header.
    bool open(const std::filesystem::path& finalPath, int sampleRate, int bitsPerSample, std::uint64_t frames);
    bool write(const float* left, const float* right, int frames);
    // Flushes, closes and renames over the final name.
    bool finish();
    // The two halves of finish, for a render that settles its length only
    // once every file is written: close keeps the complete temporary file;
    // commit cuts it to its first `frames` frames (never more than were
    // written), corrects the header and renames it over the final name.
    bool close();
    bool commit(std::uint64_t frames);
    std::uint64_t framesWritten() const { return written; }
    // Removes the temporary file (when the write failed or was abandoned).
    void discard();

    static std::filesystem::path temporaryPathFor(const std::filesystem::path& finalPath);

private:
    std::FILE* file = nullptr;
    std::filesystem::path finalPath;
    std::filesystem::path tempPath;
    int bits = 24;
    int rate = 44100;
    std::uint64_t written = 0;
    bool closed = false;
    std::vector<std::uint8_t> scratch;
};
} // namespace kiv::song
