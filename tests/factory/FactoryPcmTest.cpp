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
using kiv::synth::PcmWave;

class FactoryPcm : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { result = PcmBank::loadFolder(factoryPcmFolder()); }
    static void TearDownTestSuite() { result = {}; }

    static PcmBank::LoadResult result;
};

PcmBank::LoadResult FactoryPcm::result;

// The frames a voice reads when it holds the zone's root key: through the lead, then
// round the loop for as long as needed.
std::vector<float> heldAtRoot(const PcmBank::Zone& zone, std::size_t frames)
{
    std::vector<float> out;
    const PcmWave& w = zone.wave;
    for (std::uint32_t i = 0; out.size() < frames && i < w.frameCount; ++i)
    {
        out.push_back(w.data[i]);
        if (w.loopStart < w.loopEnd && i + 1 == w.loopEnd)
            i = w.loopStart - 1;
    }
    return out;
}

int mapRows()
{
    std::ifstream map(factoryPcmFolder() / "pcm-map.csv");
    int rows = 0;
    for (std::string line; std::getline(map, line);)
        if (! line.empty() && line[0] != '#' && line.rfind("wave,file,", 0) != 0)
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
TEST_F(FactoryPcm, NamesEveryWave)
{
    const auto& names = result.bank->names;
    EXPECT_EQ(names[0], "Saw");
    EXPECT_EQ(names[20], "Tine Piano Soft");
    EXPECT_EQ(names[32], "FM Bell");
    for (std::size_t w = 0; w < names.size(); ++w)
        EXPECT_FALSE(names[w].empty()) << "wave " << w + 1;
}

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

// Every zone of a wave plays in tune at its root key, whatever made the sound: the root
// in the map must match the pitch that was synthesised. One wave from each kind of source.
TEST_F(FactoryPcm, ZonesArePitchedAtTheirRoots)
{
    struct Case
    {
        int wave;
        const char* what;
    };
    const Case cases[] = { { 6, "sine table" },
                           { 7, "detuned ensemble" },
                           { 13, "organ on its sub-octave" },
                           { 23, "reed partials" },
                           { 37, "string ensemble" },
                           { 47, "choir" },
                           { 54, "plucked string" },
                           { 62, "bass" },
                           { 66, "plucked bass" } };
    for (const Case& c : cases)
        for (const PcmBank::Zone& zone : result.bank->zones(c.wave))
        {
            SCOPED_TRACE(std::string(c.what) + ", root " + std::to_string(zone.wave.rootKey));
            ASSERT_EQ(result.bank->findZone(c.wave, zone.wave.rootKey), &zone) << "the root lies in its own zone";
            const double expected = 440.0 * std::exp2((zone.wave.rootKey - 69) / 12.0);
            const std::vector<float> held = heldAtRoot(zone, 20000);
            const double measured = pitchNear(held, 4410, 8192, 44100.0, expected);
            EXPECT_NEAR(1200.0 * std::log2(measured / expected), 0.0, 8.0)
                << measured << " Hz for " << expected << " Hz";
        }
}
} // namespace
