#include "FactoryContentPaths.h"
#include "SoundMeasures.h"

#include "drum/Bank.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>

namespace
{
class FactoryKit : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        bank = std::make_unique<kiv::drum::Bank>();
        loaded = bank->loadFolder(factoryKitFolder());
    }
    static void TearDownTestSuite() { bank.reset(); }

    static const kiv::drum::Sample& slot(int n) { return bank->samples[static_cast<std::size_t>(n - 1)]; }

    static std::unique_ptr<kiv::drum::Bank> bank;
    static bool loaded;
};

std::unique_ptr<kiv::drum::Bank> FactoryKit::bank;
bool FactoryKit::loaded = false;

TEST_F(FactoryKit, LoadsAllSlotsWithoutAMessage)
{
    EXPECT_TRUE(loaded);
    EXPECT_EQ(bank->loadedCount(), kiv::drum::Bank::slotCount);
    for (int n = 1; n <= kiv::drum::Bank::slotCount; ++n)
    {
        EXPECT_EQ(bank->messages[static_cast<std::size_t>(n - 1)], "") << "slot " << n;
        EXPECT_EQ(slot(n).sampleRate, 44100.0) << "slot " << n;
    }
}

// The kit names every sound, each differently, and the default parts' kit by
// what those parts play.
TEST_F(FactoryKit, NamesEverySlotOnce)
{
    std::set<std::string> seen;
    for (const auto& name : bank->names)
    {
        EXPECT_FALSE(name.empty());
        EXPECT_TRUE(seen.insert(name).second) << name << " twice";
    }
    const char* partSounds[] = { "Kick", "Snare", "Shaker", "Clap", "Tom", "Closed Hat", "Open Hat", "Crash", "Ride" };
    for (std::size_t i = 0; i < std::size(partSounds); ++i)
        EXPECT_EQ(bank->names[i], partSounds[i]);
}

// Every file: peak near -1 dBFS and never clipped, no DC, silent first and last frames,
// a tail that has died away, and a length that keeps the kit small.
TEST_F(FactoryKit, EverySlotIsLevelledFadedAndShort)
{
    for (int n = 1; n <= kiv::drum::Bank::slotCount; ++n)
    {
        SCOPED_TRACE("slot " + std::to_string(n));
        const auto& s = slot(n);
        ASSERT_TRUE(s.isUsable());
        const double peak = std::max(peakOf(s.left), peakOf(s.right));
        EXPECT_LE(peak, 0.9);
        // Levels are balanced by loudness under the -1 dBFS ceiling, so dense sounds (hats,
        // square bleeps) peak lower than kick and snare; none is left near silence.
        EXPECT_GE(peak, 0.2);
        for (const auto* channel : { &s.left, &s.right })
        {
            EXPECT_LT(std::fabs(meanOf(*channel)), 0.002);
            EXPECT_EQ(channel->front(), 0.0f);
            EXPECT_EQ(channel->back(), 0.0f);
            // The last 10 ms are far below the peak: the sound ended rather than stopped.
            const std::vector<float> tail(channel->end() - 441, channel->end());
            EXPECT_LT(peakOf(tail), peak * 0.1);
        }
        EXPECT_LE(s.left.size(), static_cast<std::size_t>(3.1 * 44100));
    }
}

// The default parts play slots 1..9: kick, snare, shaker, clap, tom, closed hat, open hat,
// crash, ride. They must sound like those roles and differ from one another.
TEST_F(FactoryKit, DefaultKitSlotsDifferAudiblyAndFitTheirRoles)
{
    double centroid[10] = {};
    double decay[10] = {};
    double loudness[10] = {};
    for (int n = 1; n <= 9; ++n)
    {
        const auto& s = slot(n);
        centroid[n] = spectralCentroid(s.left, s.sampleRate);
        decay[n] = decayTime(s.left, s.sampleRate);
        loudness[n] = loudestBlock(s.left, s.sampleRate);
    }
    const auto [minC, maxC] = std::minmax_element(centroid + 1, centroid + 10);
    const auto [minD, maxD] = std::minmax_element(decay + 1, decay + 10);
    EXPECT_GT(*maxC / *minC, 20.0);
    EXPECT_GT(*maxD / *minD, 10.0);

    for (int a = 1; a <= 9; ++a)
        for (int b = a + 1; b <= 9; ++b)
        {
            const bool brighter = std::fabs(std::log2(centroid[a] / centroid[b])) > 0.25;
            const bool longer = std::fabs(std::log2(decay[a] / decay[b])) > 0.4;
            EXPECT_TRUE(brighter || longer)
                << "slots " << a << " and " << b << " sound alike: centroid " << centroid[a] << " vs " << centroid[b]
                << " Hz, decay " << decay[a] << " vs " << decay[b] << " s";
        }

    for (int n : { 2, 3, 4, 6, 7, 8, 9 })
        EXPECT_LT(centroid[1], centroid[n]) << "the kick is darker than slot " << n;
    EXPECT_LT(centroid[1], 400.0);
    EXPECT_GT(centroid[3], 4000.0);
    EXPECT_GT(centroid[6], 5000.0);
    EXPECT_GT(decay[7], decay[6] * 3.0) << "open hat rings on after the closed one";
    EXPECT_GT(decay[8], 0.8);
    EXPECT_GT(decay[9], 0.8);
    for (int n = 3; n <= 9; ++n)
    {
        EXPECT_GT(loudness[1], loudness[n]) << "kick louder than slot " << n;
        EXPECT_GT(loudness[2], loudness[n]) << "snare louder than slot " << n;
    }
}
} // namespace
