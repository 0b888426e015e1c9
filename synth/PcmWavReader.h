#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace kiv::synth
{
// The audio of one PCM wave file, mixed down to mono float.
struct PcmWavAudio
{
    std::vector<float> samples;
    double sampleRate = 44100.0;
    // MIDI unity note from a "smpl" chunk, or -1 when the file names none below 128.
    int rootKey = -1;
    // First loop of the "smpl" chunk, end exclusive; both 0 when the file has no loop that
    // fits inside its frames.
    std::uint32_t loopStart = 0;
    std::uint32_t loopEnd = 0;
};

namespace pcmwav
{
constexpr std::size_t minFileBytes = 44;
constexpr std::size_t maxFileBytes = 134217728; // 128 MiB
constexpr std::uint64_t maxFrames = 8000000;
constexpr std::uint32_t minSampleRate = 8000;
constexpr std::uint32_t maxSampleRate = 192000;
} // namespace pcmwav

// Decodes a whole RIFF/WAVE file held in memory: integer PCM of 8, 16, 24 or 32 bits or
// 32-bit float, mono or stereo, 8..192 kHz. Every size is checked against the bytes
// present before anything is allocated. Returns false, leaving out untouched, for any
// file outside those limits; never throws.
bool decodePcmWav(std::span<const std::uint8_t> bytes, PcmWavAudio& out) noexcept;
} // namespace kiv::synth
