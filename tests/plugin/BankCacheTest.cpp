// Decoded sample banks shared between instances: the same unchanged folder
// gives the same bank object, a changed file a fresh decode, and a bank goes
// with its last user.
#include <gtest/gtest.h>

#include "plugin/BankCache.h"
#include "support/ProcessorTestAccess.h"
#include "support/KitFolder.h"
#include "support/StereoWav.h"

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

namespace
{
using kiv::test::kitWith;

// The decode function handed to the caches below. It builds a new object on each call, so equal
// pointers prove that a bank was reused. A missing folder gives a bank with nothing loaded, not a
// null pointer.
std::shared_ptr<const kiv::drum::Bank> decodeDrums(const std::filesystem::path& folder)
{
    auto bank = std::make_shared<kiv::drum::Bank>();
    bank->loadFolder(folder);
    return bank;
}

std::shared_ptr<const kiv::drum::Bank> publishedDrumBank(KIVStudioProcessor& p)
{
    return KIVStudioProcessorTestAccess::sharedDrumBank(p);
}
} // namespace

TEST(BankCache, TwoProcessorsOnTheSameFolderShareOneBankUntilTheLastLetsGo)
{
    const auto dir = kitWith("kiv-cache-shared", 4, 500);
    // Declared outside the block so that it can tell, after the processors are gone, whether the
    // bank went with them.
    std::weak_ptr<const kiv::drum::Bank> seen;
    {
        // Held by pointer so that this processor can be destroyed before the other two.
        auto a = std::make_unique<KIVStudioProcessor>();
        KIVStudioProcessor b;
        a->loadDrumFolder(dir.string());
        b.loadDrumFolder(dir.string());
        // The banks are published some time after the load call returns, so both processors must
        // have published before their pointers are compared.
        ASSERT_TRUE(
            kiv::test::waitFor([&] { return a->drumBankPublications() >= 1 && b.drumBankPublications() >= 1; }));
        const auto bankA = publishedDrumBank(*a);
        EXPECT_EQ(bankA, publishedDrumBank(b));
        EXPECT_EQ(bankA->loadedCount(), 4);
        seen = bankA;

        // Through a different spelling of the same folder, too.
        KIVStudioProcessor c;
        // The path text differs from dir, so sharing works only if the folder is identified by
        // more than its spelling.
        c.loadDrumFolder((dir / "." / "").string());
        ASSERT_TRUE(kiv::test::waitFor([&] { return c.drumBankPublications() >= 1; }));
        EXPECT_EQ(publishedDrumBank(c), bankA);

        a.reset();
        EXPECT_FALSE(seen.expired()); // b and c still play it
    }
    // Leaving the block released bankA and the remaining processors, so no strong reference is
    // left anywhere.
    EXPECT_TRUE(seen.expired());
    std::filesystem::remove_all(dir);
}

TEST(BankCache, TwoProcessorsOnTheSamePcmFolderShareOneBank)
{
    const auto dir = kitWith("kiv-cache-pcm", 3, 300);
    KIVStudioProcessor a;
    KIVStudioProcessor b;
    a.loadSynthPcmFolder(dir.string());
    b.loadSynthPcmFolder(dir.string());
    ASSERT_TRUE(kiv::test::waitFor([&] { return a.pcmBankPublications() >= 1 && b.pcmBankPublications() >= 1; }));
    const auto bank = KIVStudioProcessorTestAccess::sharedPcmBank(a);
    EXPECT_EQ(bank, KIVStudioProcessorTestAccess::sharedPcmBank(b));
    EXPECT_EQ(a.pcmLoadedCount(), 3);
    EXPECT_EQ(b.pcmLoadedCount(), 3);
    std::filesystem::remove_all(dir);
}

TEST(BankCache, AChangedFileGivesAFreshDecode)
{
    const auto dir = kitWith("kiv-cache-changed", 3, 400);
    kiv::plugin::BankCache<kiv::drum::Bank> cache(&decodeDrums, false);
    // Each result stays in its own variable to the end of the test. A later bank therefore can't
    // reuse an earlier one's address, which the inequality checks rely on.
    const auto first = cache.load(dir);
    EXPECT_EQ(cache.load(dir), first);
    EXPECT_EQ(cache.decodeCount(), 1u);

    // Only the modification time moves.
    const auto file = dir / "2.wav";
    std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) + std::chrono::seconds(5));
    const auto touched = cache.load(dir);
    EXPECT_NE(touched, first);
    EXPECT_EQ(cache.decodeCount(), 2u);

    // New content of another size (and time).
    kiv::test::writeStereoWav(dir / "3.wav", std::vector<std::int16_t>(2000, -3), 22050);
    const auto rewritten = cache.load(dir);
    EXPECT_NE(rewritten, touched);
    // The 2000 values are interleaved stereo, so each side gets 1000. The samples array counts
    // from zero, so 3.wav is at index 2, while usableSlot takes the number from the file name.
    EXPECT_EQ(rewritten->samples[2].left.size(), 1000u);
    EXPECT_EQ(rewritten->samples[2].sampleRate, 22050.0);

    // A new file (slot 9) and a removed one (slot 1) count as changes too.
    kiv::test::writeStereoWav(dir / "009.wav", std::vector<std::int16_t>(200, 5), 44100);
    std::filesystem::remove(dir / "1.wav");
    const auto reshaped = cache.load(dir);
    EXPECT_NE(reshaped, rewritten);
    EXPECT_EQ(reshaped->usableSlot(1), nullptr);
    EXPECT_NE(reshaped->usableSlot(9), nullptr);
    // One decode each for the first load, the new time, the new content and the reshaped folder;
    // adding and removing a file before a single load costs one decode.
    EXPECT_EQ(cache.decodeCount(), 4u);
    EXPECT_EQ(cache.load(dir), reshaped);
    std::filesystem::remove_all(dir);
}

TEST(BankCache, AReleasedBankIsDecodedAgainAndMissingFoldersAreNeverKept)
{
    const auto dir = kitWith("kiv-cache-released", 2, 100);
    kiv::plugin::BankCache<kiv::drum::Bank> cache(&decodeDrums, false);
    auto bank = cache.load(dir);
    std::weak_ptr<const kiv::drum::Bank> seen = bank;
    bank.reset();
    EXPECT_TRUE(seen.expired()); // the cache holds no strong reference
    // The returned bank is a temporary that dies with this statement; loading it raises the count
    // to 2 because the first bank was already gone.
    EXPECT_EQ(cache.load(dir)->loadedCount(), 2);
    EXPECT_EQ(cache.decodeCount(), 2u);

    const auto missing = dir / "no-such-folder";
    const auto a = cache.load(missing);
    // The first result is still held here, so a cache that had remembered the missing folder would
    // return the same pointer.
    const auto b = cache.load(missing);
    EXPECT_EQ(a->loadedCount(), 0);
    EXPECT_NE(a, b);
    std::filesystem::remove_all(dir);
}

TEST(BankCache, SimultaneousRequestsForOneFolderDecodeItOnce)
{
    const auto dir = kitWith("kiv-cache-together", 207, 2000);
    kiv::plugin::BankCache<kiv::drum::Bank> cache(&decodeDrums, false);
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates. The stored pointers also keep the bank alive for a thread that asks after the
    // decode has finished.
    std::vector<std::shared_ptr<const kiv::drum::Bank>> banks(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < banks.size(); ++i)
        threads.emplace_back([&, i] { banks[i] = cache.load(dir); });
    // Joining comes before any read of banks, since the threads write to it without a lock.
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(cache.decodeCount(), 1u);
    for (const auto& bank : banks)
        EXPECT_EQ(bank, banks[0]);
    EXPECT_EQ(banks[0]->loadedCount(), 207);
    std::filesystem::remove_all(dir);
}
