#include "FactoryContentPaths.h"
#include "SoundMeasures.h"

#include "synth/PcmBank.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace
{
using kiv::synth::PcmBank;

class FactoryPcm : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { result = PcmBank::loadFolder(factoryPcmFolder()); }
    static void TearDownTestSuite() { result = {}; }

    static PcmBank::LoadResult result;
};

PcmBank::LoadResult FactoryPcm::result;

int mapRows()
{
    std::ifstream map(factoryPcmFolder() / "pcm-map.csv");
    int rows = 0;
    for (std::string line; std::getline(map, line);)
        if (!line.empty() && line[0] != '#' && line.rfind("wave,file,", 0) != 0)
            ++rows;
    return rows;
}

TEST_F(FactoryPcm, LoadsEveryWaveFromTheMapWithoutAMessage)
{
    ASSERT_TRUE(result.bank);
    for (const std::string& message : result.messages)
        ADD_FAILURE() << message;
    EXPECT_EQ(result.wavesLoaded, PcmBank::waveCount);
    EXPECT_EQ(result.zonesLoaded, mapRows());
    EXPECT_GT(result.zonesLoaded, PcmBank::waveCount) << "most waves are multi-zone";
}

// Any note of any wave finds a zone, so the PCM modes never fall silent on a key.
TEST_F(FactoryPcm, ZonesCoverTheWholeKeyboard)
{
    for (int wave = 1; wave <= PcmBank::waveCount; ++wave)
        for (int key = 0; key <= 127; ++key)
            EXPECT_NE(result.bank->findZone(wave, key), nullptr) << "wave " << wave << " key " << key;
}

// Every zone is levelled to just under full scale, and a looped zone's last frame runs
// into its first as smoothly as any two neighbouring frames (the frame before the loop
// start is the loop's own last frame played once on the way in).
TEST_F(FactoryPcm, ZonesAreLevelledAndLoopsJoinSeamlessly)
{
    int looped = 0;
    for (int wave = 1; wave <= PcmBank::waveCount; ++wave)
        for (const PcmBank::Zone& zone : result.bank->zones(wave))
        {
            SCOPED_TRACE("wave " + std::to_string(wave) + " root " + std::to_string(zone.wave.rootKey));
            const double peak = peakOf(zone.samples);
            EXPECT_LE(peak, 0.9);
            EXPECT_GE(peak, 0.8);
            EXPECT_EQ(zone.wave.sampleRate, 44100.0);
            EXPECT_EQ(zone.samples.front(), 0.0f);
            if (zone.wave.loopStart >= zone.wave.loopEnd)
            {
                EXPECT_EQ(zone.samples.back(), 0.0f) << "a one-shot fades to silence";
                continue;
            }
            ++looped;
            ASSERT_GT(zone.wave.loopStart, 0u);
            ASSERT_LE(zone.wave.loopEnd, zone.wave.frameCount);
            const float* d = zone.wave.data;
            const double seam = std::fabs(d[zone.wave.loopEnd - 1] - d[zone.wave.loopStart - 1]);
            EXPECT_LT(seam, 0.003);
            std::vector<float> loop(d + zone.wave.loopStart, d + zone.wave.loopEnd);
            EXPECT_GT(peakOf(loop), 0.3 * peak) << "the held part is not a faint remainder";
            EXPECT_LT(std::fabs(meanOf(loop)), 0.01);
        }
    EXPECT_GT(looped, 100);
}

// The sine's zones play in tune at their root keys: the loop holds the root's frequency.
TEST_F(FactoryPcm, SineZonesArePitchedAtTheirRoots)
{
    const auto& zones = result.bank->zones(6);
    ASSERT_FALSE(zones.empty());
    for (const PcmBank::Zone& zone : zones)
    {
        const PcmBank::Zone* found = result.bank->findZone(6, zone.wave.rootKey);
        ASSERT_EQ(found, &zone) << "root " << zone.wave.rootKey << " lies in its own zone";
        int upward = 0;
        for (std::uint32_t i = zone.wave.loopStart + 1; i < zone.wave.loopEnd; ++i)
            if (zone.samples[i - 1] < 0.0f && zone.samples[i] >= 0.0f)
                ++upward;
        const double seconds = (zone.wave.loopEnd - zone.wave.loopStart) / 44100.0;
        const double expected = 440.0 * std::exp2((zone.wave.rootKey - 69) / 12.0);
        EXPECT_NEAR(upward / seconds, expected, expected * 0.01 + 1.0 / seconds) << "root " << zone.wave.rootKey;
    }
}
} // namespace
