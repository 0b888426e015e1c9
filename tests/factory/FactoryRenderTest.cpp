/*
 * Checks that the factory sounds render reproducibly, that the slots use distinct sources, and
 * that a failed write is reported. Kit slots are rendered and encoded in memory, then compared
 * with a second rendering and with the file in the generated kit folder.
 */
#include "FactoryContentPaths.h"

#include "tools/factory/KitWriter.h"
#include "tools/factory/dsp/WavWriter.h"
#include "tools/factory/drums/KitLayout.h"
#include "tools/factory/pcm/PcmLayout.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <set>

namespace
{
using namespace kiv::factory;

// A file that can't be opened gives an empty vector, so the caller's comparison fails instead of
// throwing.
std::vector<std::uint8_t> readBytes(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    return { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
}

std::vector<std::uint8_t> slotBytes(int slot)
{
    const StereoSound sound = renderSlot(slot);
    return encodeStereo16(sound.left, sound.right, 44100);
}

// Rendering twice, or in another process (the build's own run), gives the same bytes:
// no time-based seeds, no state carried between sounds, nothing uninitialised.
TEST(FactoryRender, IsByteIdenticalAcrossRunsAndOrder)
{
    // The slots are out of order on purpose: state left by one sound would change the next and
    // break the match with the built file.
    for (int slot : { 9, 1, 76, 207 })
    {
        SCOPED_TRACE("slot " + std::to_string(slot));
        const std::vector<std::uint8_t> first = slotBytes(slot);
        EXPECT_EQ(first, slotBytes(slot));
        EXPECT_EQ(first, readBytes(factoryKitFolder() / slotFileName(slot)));
    }
    const PcmWaveSpec spec = pcmWaveSpec(47);
    ASSERT_FALSE(spec.zones.empty());
    // PCM zones are compared as rendered samples, without a file.
    const RenderedWave a = renderPcmZone(47, spec.zones[1], 1);
    const RenderedWave b = renderPcmZone(47, spec.zones[1], 1);
    EXPECT_EQ(a.samples, b.samples);
}

// Each slot comes from a sound its family really has (no slot reads past a family's table).
TEST(FactoryRender, SlotsMapOntoDistinctFamilySounds)
{
    // Holds the family and index pairs met so far; insert reports false in its second member when
    // a pair is already there.
    std::set<std::pair<int, int>> seen;
    for (int slot = 1; slot <= kitSlotCount; ++slot)
    {
        const SlotSource source = slotSource(slot);
        EXPECT_TRUE(seen.insert({ static_cast<int>(source.family), source.index }).second)
            << "slot " << slot << " repeats a sound";
    }
    // Uniqueness alone would also accept a shuffled layout, so a few slots are pinned to their
    // families.
    EXPECT_EQ(slotSource(1).family, Family::Kick);
    EXPECT_EQ(slotSource(2).family, Family::Snare);
    EXPECT_EQ(slotSource(10).family, Family::Kick);
    EXPECT_EQ(slotSource(207).family, Family::TonalHit);
}

TEST(FactoryRender, ReportsAFolderItCannotWrite)
{
    const auto blocker = std::filesystem::temp_directory_path() / "kiv-factory-blocker";
    // The temporary stream closes at the end of this statement, so the file exists before writeKit
    // runs. A folder can't be created beneath a regular file, which makes the failure certain.
    std::ofstream(blocker) << "a file where a folder should go";
    std::string error;
    EXPECT_FALSE(writeKit(blocker / "kit", error));
    EXPECT_NE(error.find("kit"), std::string::npos);
    std::filesystem::remove(blocker);
}
} // namespace
