#pragma once

#include "synth/PcmWave.h"

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace kiv::synth
{
// The waves of the synth PCM modes: for each wave 1..76 a list of key zones, each holding
// its decoded mono audio and the playable view a voice reads. A bank is built once by
// loadFolder on the PCM worker and is never changed after it is published.
class PcmBank
{
public:
    static constexpr int waveCount = 76;
    static constexpr int maxZonesPerWave = 32;

    struct Zone
    {
        int lowKey = 0;
        int highKey = 127;
        std::vector<float> samples;
        // data and frameCount are bound to samples once the zone has its final place.
        PcmWave wave = emptyWave();
    };

    struct LoadResult
    {
        std::shared_ptr<const PcmBank> bank;
        int wavesLoaded = 0;
        int zonesLoaded = 0;
        std::vector<std::string> messages;
    };

    PcmBank() = default;
    // A copy would keep views into the original's samples.
    PcmBank(const PcmBank&) = delete;
    PcmBank& operator=(const PcmBank&) = delete;
    PcmBank(PcmBank&&) = default;
    PcmBank& operator=(PcmBank&&) = default;

    // Builds a bank from a folder of numbered files or a pcm-map.csv. Never throws; the
    // result always holds a bank, with a message for each row or file that was refused.
    static LoadResult loadFolder(const std::filesystem::path& folder);

    // Decodes one WAV file into the zone (samples, rate, root key, loop). A root override
    // of 0 or more replaces the file's own root key. On failure the zone is unchanged.
    static bool readWave(const std::filesystem::path& file, Zone& zone, int rootOverride);

    // Decimal text padded on the left with zeros to at least three characters.
    static std::string pad3(int value);

    // The zones of a wave 1..76 in bank order; an empty list for any other number.
    const std::vector<Zone>& zones(int wave) const noexcept;

    // The first zone of the wave, in bank order, whose key range holds the note (clamped
    // to 0..127), or null. Safe on the audio thread: no allocation, no locks.
    const Zone* findZone(int wave, int note) const noexcept;

    // The playable view of findZone, or null.
    const PcmWave* findWave(int wave, int note) const noexcept;

    // Points every zone's view at its samples. loadFolder does this before publishing;
    // a bank assembled by hand must call it once its zones are in place.
    void bindWaves() noexcept;

    // Index = wave - 1.
    std::array<std::vector<Zone>, waveCount> waves;
    // The waves' names from the folder's names file (kit/SoundNames.h); empty where the
    // folder names none. Index = wave - 1.
    std::array<std::string, waveCount> names;
    // What loadFolder refused, as in LoadResult::messages, kept with the bank so that a
    // bank shared from a cache still tells why it is short.
    std::vector<std::string> loadMessages;

private:
    static PcmWave emptyWave() noexcept
    {
        PcmWave wave {};
        wave.data = nullptr;
        wave.frameCount = 0;
        wave.sampleRate = 44100.0;
        wave.rootKey = 60;
        wave.loopStart = 0;
        wave.loopEnd = 0;
        return wave;
    }
};
} // namespace kiv::synth
