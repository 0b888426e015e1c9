/*
 * Times decoding a WAV file held in memory and looking up a zone in a filled bank. Both build
 * their input before the timed loop, so only the decoder or the lookup is measured.
 */
#include "synth/PcmBank.h"
#include "synth/PcmWavReader.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace
{
// A stereo 24-bit file of the given length, as a drum or pad multisample would be.
std::vector<std::uint8_t> stereo24(std::uint32_t frames)
{
    // WAV fields are little-endian, so the lowest byte goes first.
    auto u32 = [](std::vector<std::uint8_t>& b, std::uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            b.push_back(std::uint8_t(v >> (8 * i)));
    };
    const std::uint32_t dataBytes = frames * 6;
    std::vector<std::uint8_t> b;
    for (char c : std::string("RIFF"))
        b.push_back(std::uint8_t(c));
    // The RIFF size leaves out its own 8-byte header: 4 bytes for WAVE, 24 for the format chunk
    // and 8 for the data header make 36, plus the samples.
    u32(b, 36 + dataBytes);
    for (char c : std::string("WAVEfmt "))
        b.push_back(std::uint8_t(c));
    u32(b, 16);
    // Two 16-bit fields written as one word: format 1 (PCM) in the low half, 2 channels in the
    // high half.
    u32(b, 1 | (2u << 16));
    u32(b, 48000);
    u32(b, 48000 * 6);
    // Packed the same way: 6 bytes per frame, then 24 bits per sample.
    u32(b, 6 | (24u << 16));
    for (char c : std::string("data"))
        b.push_back(std::uint8_t(c));
    u32(b, dataBytes);
    for (std::uint32_t i = 0; i < frames * 2; ++i)
    {
        // The unsigned product wraps, which scatters the values over the whole 24-bit range
        // without a random generator.
        const std::uint32_t v = i * 2654435761u;
        b.push_back(std::uint8_t(v));
        b.push_back(std::uint8_t(v >> 8));
        b.push_back(std::uint8_t(v >> 16));
    }
    return b;
}

void decodeStereo24(benchmark::State& state)
{
    const auto bytes = stereo24(std::uint32_t(state.range(0)));
    for (auto _ : state)
    {
        kiv::synth::PcmWavAudio audio;
        benchmark::DoNotOptimize(kiv::synth::decodePcmWav(bytes, audio));
        benchmark::DoNotOptimize(audio.samples.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(decodeStereo24)->Arg(48000)->Arg(1 << 20);

// The per-block lookup on the audio thread, worst case: a full wave whose last zone matches.
void findWaveInFullWave(benchmark::State& state)
{
    kiv::synth::PcmBank bank;
    for (auto& wave : bank.waves)
        for (int z = 0; z < kiv::synth::PcmBank::maxZonesPerWave; ++z)
        {
            kiv::synth::PcmBank::Zone zone;
            // Zones cover four adjoining keys each, so note 127 falls in zone 31, which spans 124
            // to 127.
            zone.lowKey = z * 4;
            zone.highKey = z * 4 + 3;
            zone.samples.assign(16, 0.0f);
            wave.push_back(std::move(zone));
        }
    // Binding comes after all zones are in place and before the first lookup.
    bank.bindWaves();
    int note = 127;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(bank.findWave(76, note));
        // Makes the compiler assume memory has changed, so the lookup is repeated on each pass.
        benchmark::ClobberMemory();
    }
}
BENCHMARK(findWaveInFullWave);
} // namespace
