// The editor and kits: what it tells about a chosen folder, and Import kit
// from its button, from a folder dropped on it and from a file dropped on a
// drum part's key.
#include <gtest/gtest.h>

#include "integration/EditorFixture.h"
#include "plugin/KitImport.h"
#include "support/KitFolder.h"
#include "support/ProcessorTestAccess.h"

namespace kiv::test
{
namespace
{
// Ticks the editor until the condition holds (the import and the load run on
// their own threads).
template <typename Condition>
bool editorKitsTickUntil(EditorFixture& f, Condition condition)
{
    return waitFor(
        [&]
        {
            f.tick();
            return condition();
        });
}
} // namespace

TEST_F(EditorFixture, AChosenFolderIsToldInWordsAndOneWithoutSamplesKeepsTheKit)
{
    const auto kit = kitWith("kiv-editor-kits-two", 2, 50);
    const auto empty = kitWith("kiv-editor-kits-none", 0, 0);
    processor.chooseDrumFolder(kit.string());
    ASSERT_TRUE(editorKitsTickUntil(*this, [&] { return prompts.notices.size() == 1; }));
    EXPECT_EQ(prompts.notices[0].title, "Load kit");
    EXPECT_TRUE(prompts.notices[0].message.startsWith("Loaded 2 of 207 drum slots from "));
    EXPECT_TRUE(prompts.notices[0].ok);

    processor.chooseDrumFolder(empty.string());
    ASSERT_TRUE(editorKitsTickUntil(*this, [&] { return prompts.notices.size() == 2; }));
    EXPECT_TRUE(prompts.notices[1].message.startsWith("No drum samples found in "));
    EXPECT_TRUE(prompts.notices[1].message.endsWith("use Import kit for other folders."));
    EXPECT_FALSE(prompts.notices[1].ok);
    EXPECT_EQ(processor.drumLoadedCount(), 2);
    EXPECT_EQ(KIVStudioProcessorTestAccess::drumFolder(processor), juce::String(kit.string()));

    // A folder the project restores is told only when it gives nothing; a
    // newly opened editor does not repeat old news.
    open();
    processor.loadDrumFolder(kit.string());
    ASSERT_TRUE(waitFor([&] { return processor.drumLoadReport().sequence == 3; }));
    tick();
    EXPECT_TRUE(prompts.notices.size() == 2);
    std::filesystem::remove_all(kit);
    std::filesystem::remove_all(empty);
}

TEST_F(EditorFixture, ImportKitConvertsAFolderAndLoadsIt)
{
    TempFolder source;
    TempFolder kits;
    editor->importedKits = kits.file();
    juce::WavAudioFormat wav;
    for (const char* name : { "Snare-Hard.wav", "Kick.wav" })
    {
        juce::AudioBuffer<float> audio(1, 500);
        audio.clear();
        audio.setSample(0, 10, 0.5f);
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(source.file().getChildFile(name)), 48000, 1, 24, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(audio, 0, 500);
    }
    prompts.folder = source.file();
    Access::importKitButton(*editor).onClick();
    ASSERT_EQ(prompts.chooserTitles.size(), 1u);
    EXPECT_EQ(prompts.chooserTitles[0], "Choose a folder of drum sounds to import");
    EXPECT_FALSE(Access::importKitButton(*editor).isEnabled());
    ASSERT_TRUE(editorKitsTickUntil(*this, [&] { return ! prompts.notices.empty(); }));
    const auto kit = kits.file().getChildFile(source.file().getFileName());
    EXPECT_EQ(prompts.notices[0].title, "Import kit");
    EXPECT_EQ(prompts.notices[0].message, "Imported 2 sounds from " + source.file().getFileName() + " into "
                                              + kits.file().getFileName() + "/" + kit.getFileName() + ".");
    EXPECT_TRUE(Access::importKitButton(*editor).isEnabled());
    ASSERT_TRUE(waitFor([&] { return processor.drumLoadedCount() == 2; }));
    EXPECT_EQ(KIVStudioProcessorTestAccess::drumFolder(processor), kit.getFullPathName());
    EXPECT_EQ(processor.drumSlotName(1), "Kick");
    EXPECT_EQ(processor.drumSlotName(2), "Snare Hard");

    // A file dropped on drum part 3's key: its slot plays it, in a copy of the kit.
    TempFolder loose;
    {
        juce::AudioBuffer<float> audio(2, 300);
        audio.clear();
        std::unique_ptr<juce::AudioFormatWriter> writer(
            wav.createWriterFor(new juce::FileOutputStream(loose.file().getChildFile("Zap.wav")), 44100, 2, 16, {}, 0));
        ASSERT_NE(writer, nullptr);
        writer->writeFromAudioSampleBuffer(audio, 0, 300);
    }
    auto& panel = Access::panel(*editor);
    const int key = panel.findItem(ui::Control::DrumPart, 2);
    ASSERT_GE(key, 0);
    const auto centre = panel.toComponent(panel.items()[static_cast<std::size_t>(key)].bounds).getCentre().toInt()
                        + panel.getPosition();
    editor->filesDropped({ loose.file().getChildFile("Zap.wav").getFullPathName() }, centre.x, centre.y);
    ASSERT_TRUE(editorKitsTickUntil(*this, [&] { return prompts.notices.size() == 2; }));
    const auto copy = kits.file().getChildFile(kit.getFileName() + " 2");
    EXPECT_EQ(prompts.notices[1].message, "Slot 3 now plays Zap, in a copy of the kit: " + kits.file().getFileName()
                                              + "/" + copy.getFileName() + ".");
    ASSERT_TRUE(waitFor([&] { return processor.drumLoadedCount() == 3; }));
    EXPECT_EQ(processor.drumSlotName(3), "Zap");
    EXPECT_EQ(processor.drumSlotName(1), "Kick");
    EXPECT_FALSE(kit.getChildFile("003.wav").exists()); // the kit it was copied from is as it was

    // A folder dropped anywhere else is imported as a kit of its own.
    editor->filesDropped({ source.file().getFullPathName() }, 10, 10);
    ASSERT_TRUE(editorKitsTickUntil(*this, [&] { return prompts.notices.size() == 3; }));
    EXPECT_TRUE(prompts.notices[2].ok);
    EXPECT_TRUE(kits.file().getChildFile(kit.getFileName() + " 3").isDirectory());
}
} // namespace kiv::test
