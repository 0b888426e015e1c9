/*
 * Checks how a folder of numbered WAV files turns into a bank of 207 drum slots. Tests that need
 * files write them into a temporary folder, call loadFolder, and then compare the samples array,
 * the message list and usableSlot. Slot numbers start at 1 while samples and messages are indexed
 * from 0, so slot 207 sits at index 206. loadFolder is expected to return true for a full folder
 * and false once a slot is missing or broken, yet the good slots still load. The last test fills
 * the samples by hand, without loading, to pin down what counts as usable.
 */
#include "drum/Bank.h"
#include "drum/SlotMessages.h"

#include "drum/DrumWavFixture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include <sys/stat.h>

namespace kiv::drum
{
namespace
{
using test::TempFolder;
using test::WavBytes;

// Pads to three digits, so slot 7 gives "007.wav". The longest slot number, 207, needs 8 bytes
// with the terminator, well inside the buffer.
std::string paddedName(int slot)
{
    char name[16];
    std::snprintf(name, sizeof name, "%03d.wav", slot);
    return name;
}

TEST(BankLoadFolder, FullFolderLoadsEverySlot)
{
    TempFolder folder;
    // Each file gets its own sample rate, 8001 for slot 1 up to 8207 for slot 207, so a file
    // loaded into the wrong slot would show up in the rate checked below.
    for (int slot = 1; slot <= Bank::slotCount; ++slot)
        folder.write(paddedName(slot), WavBytes::valid(8000 + slot).bytes);

    auto bank = std::make_unique<Bank>();
    EXPECT_TRUE(bank->loadFolder(folder.path));
    EXPECT_EQ(bank->loadedCount(), 207);
    EXPECT_EQ(bank->samples[206].sampleRate, 8207.0);
    for (const std::string& message : bank->messages)
        EXPECT_EQ(message, "");
}

TEST(BankLoadFolder, PlainNamesFillGapsAndEveryOtherSlotIsMissing)
{
    TempFolder folder;
    folder.write("1.wav", WavBytes::valid().bytes);
    folder.write("12.wav", WavBytes::valid().bytes);
    folder.write("013.WAV", WavBytes::valid().bytes); // only lower-case ".wav" counts

    auto bank = std::make_unique<Bank>();
    EXPECT_FALSE(bank->loadFolder(folder.path));
    EXPECT_EQ(bank->loadedCount(), 2);
    // Walks all slots, so a gap must carry its own message and must not shift later files down:
    // "12.wav" stays in slot 12 instead of becoming the second slot.
    for (int slot = 1; slot <= Bank::slotCount; ++slot)
    {
        const bool present = slot == 1 || slot == 12;
        EXPECT_EQ(bank->usableSlot(slot) != nullptr, present) << slot;
        EXPECT_EQ(bank->messages[slot - 1], present ? "" : slotmessage::missingFile) << slot;
    }
}

TEST(BankLoadFolder, ZeroPaddedNameWinsOverPlainName)
{
    TempFolder folder;
    folder.write("005.wav", WavBytes::valid(11025).bytes);
    folder.write("5.wav", WavBytes::valid(48000).bytes);
    // A broken padded file is not replaced by a good plain one either.
    folder.write("006.wav", { 'R', 'I', 'F', 'F' });
    folder.write("6.wav", WavBytes::valid().bytes);

    // The two rates tell which file won: 11025 can only come from the padded name, 48000 only from
    // the plain one.
    auto bank = std::make_unique<Bank>();
    bank->loadFolder(folder.path);
    ASSERT_NE(bank->usableSlot(5), nullptr);
    EXPECT_EQ(bank->usableSlot(5)->sampleRate, 11025.0);
    EXPECT_EQ(bank->usableSlot(6), nullptr);
    EXPECT_EQ(bank->messages[5], slotmessage::invalidHeader);
}

TEST(BankLoadFolder, EntryThatIsNoFileCountsAsMissingAndStillHidesThePlainName)
{
    TempFolder folder;
    std::filesystem::create_directory(folder.path / "009.wav");
    folder.write("9.wav", WavBytes::valid().bytes);
    // Opening a pipe for reading would wait for a writer forever.
    ASSERT_EQ(::mkfifo((folder.path / "010.wav").c_str(), 0600), 0);

    auto bank = std::make_unique<Bank>();
    bank->loadFolder(folder.path);
    // Slot 9 stays empty although a good "9.wav" exists, because the directory already takes the
    // padded name.
    EXPECT_EQ(bank->usableSlot(9), nullptr);
    EXPECT_EQ(bank->messages[8], slotmessage::missingFile);
    EXPECT_EQ(bank->messages[9], slotmessage::missingFile);
}

TEST(BankLoadFolder, BadFilesFailOnlyTheirOwnSlot)
{
    TempFolder folder;
    WavBytes hugeClaim;
    // The claim of 999999999 bytes lies just under the reader's limit of one billion, so the slot
    // reports truncated data and not an oversized chunk.
    hugeClaim.fmt().put("data").u32(999999999).u32(0);
    folder.write("001.wav", hugeClaim.bytes);
    WavBytes mono;
    mono.fmt(1, 1, 44100, 16).data16({ 1, 2 });
    folder.write("002.wav", mono.bytes);
    folder.write("003.wav", WavBytes::valid().bytes);

    auto bank = std::make_unique<Bank>();
    EXPECT_FALSE(bank->loadFolder(folder.path));
    EXPECT_EQ(bank->messages[0], slotmessage::truncatedDataChunk);
    EXPECT_EQ(bank->messages[1], slotmessage::unsupportedFormat);
    EXPECT_EQ(bank->messages[2], "");
    EXPECT_EQ(bank->loadedCount(), 1);
}

TEST(BankLoadFolder, MissingFolderGivesAnEmptyBank)
{
    auto bank = std::make_unique<Bank>();
    EXPECT_FALSE(bank->loadFolder("/nonexistent/kiv-drum-folder"));
    EXPECT_EQ(bank->loadedCount(), 0);
    for (const std::string& message : bank->messages)
        EXPECT_EQ(message, slotmessage::missingFile);
}

TEST(BankLoadFolder, ReloadEmptiesSlotsWhoseFileWasDeleted)
{
    TempFolder folder;
    folder.write("007.wav", WavBytes::valid().bytes);
    folder.write("008.wav", WavBytes::valid().bytes);
    auto bank = std::make_unique<Bank>();
    bank->loadFolder(folder.path);
    ASSERT_EQ(bank->loadedCount(), 2);

    // The second load goes into the same bank, so slot 7 must be cleared actively; otherwise the
    // sample from the first load would keep playing.
    std::filesystem::remove(folder.path / "007.wav");
    bank->loadFolder(folder.path);
    EXPECT_EQ(bank->usableSlot(7), nullptr);
    EXPECT_TRUE(bank->samples[6].left.empty());
    EXPECT_EQ(bank->messages[6], slotmessage::missingFile);
    EXPECT_NE(bank->usableSlot(8), nullptr);
}

TEST(BankUsableSlot, OnlyInRangeSlotsWithMatchingChannelsAreUsable)
{
    auto bank = std::make_unique<Bank>();
    bank->samples[0] = Sample { { 0.1f, 0.2f }, { 0.1f, 0.2f }, 44100.0 };
    bank->samples[1] = Sample { { 0.1f, 0.2f }, { 0.1f }, 44100.0 }; // channel lengths differ
    bank->samples[2] = Sample { { 0.1f }, { 0.1f }, 0.0 }; // no rate
    bank->samples[206] = Sample { { 0.1f }, { 0.1f }, 8000.0 };
    EXPECT_NE(bank->usableSlot(1), nullptr);
    EXPECT_EQ(bank->usableSlot(2), nullptr);
    EXPECT_EQ(bank->usableSlot(3), nullptr);
    EXPECT_NE(bank->usableSlot(207), nullptr);
    EXPECT_EQ(bank->usableSlot(0), nullptr);
    EXPECT_EQ(bank->usableSlot(208), nullptr);
    EXPECT_EQ(bank->loadedCount(), 2);
}
} // namespace
} // namespace kiv::drum
