// Song export and the MIDI file from the editor: the question before
// overwriting, progress and the result alert, and closing mid-export.
#include "integration/EditorFixture.h"
#include "support/MessagePump.h"

#include <fstream>
#include <iterator>

namespace kiv::test
{
namespace
{
namespace fs = std::filesystem;

// The temporary stream closes at the end of the statement, so the text is on disk before the next
// line runs. An existing file is truncated first.
void writeText(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

// A file that can't be opened reads as an empty string, so comparing with the old text catches a
// deleted file as well as a changed one.
std::string readText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return { std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>() };
}

// Works on the editor the base fixture opens, with prompts that answer inside the call that asks.
// The folder is a member of this derived type, so it is removed before the base destroys the
// editor: a test should end its job with finishes() or close() first.
struct EditorExport : EditorFixture
{
    TempFolder folder;

    void SetUp() override
    {
        // Must come first, since it opens the editor and installs the prompts. Their callbacks
        // read the paths when called, so setting these afterwards still takes effect.
        EditorFixture::SetUp();
        prompts.folder = folder.file();
        // Has no extension on purpose: the MIDI tests expect song.mid, so the editor has to add
        // it.
        prompts.saveFile = folder.file().getChildFile("song");
        // Sets the length the first test expects: a bar of four beats at 128 bpm lasts 4 * 60 /
        // 128 = 1.875 s, and 2 s more make 3.875 s, reported as 3.88 s.
        processor.settings.exportTailSeconds = 2;
    }
    // Ticks the editor until the export or MIDI write it runs has ended.
    bool finishes()
    {
        // Watches both kinds of job, so export and MIDI tests can share it. Each check ticks
        // first, so the editor has handled the job's end by the time this returns.
        return waitFor(
            [&]
            {
                tick();
                return ! Access::exporting(*editor) && ! Access::writingMidi(*editor);
            },
            std::chrono::seconds(120));
    }
};

TEST_F(EditorExport, ExportsTheEditSongAndReportsTheResult)
{
    setPositions(1);
    editor->showStudio(true);
    // False asks for the mix without stems. The fake chooser replies at once, so the export has
    // already started when this returns.
    studio().onExport(false);
    ASSERT_EQ(prompts.chooserTitles.size(), 1u);
    EXPECT_EQ(prompts.chooserTitles[0], "Choose export folder");
    EXPECT_TRUE(prompts.questions.empty()); // nothing to overwrite
    ASSERT_TRUE(Access::exporting(*editor));
    EXPECT_FALSE(studio().exportEnabled);
    EXPECT_TRUE(Access::exportProgress(*editor).isVisible());
    EXPECT_TRUE(Access::exportProgress(*editor).getText().startsWith("Exporting: "));
    // The chooser count must stay at one: the request has to be dropped before a folder is asked
    // for.
    studio().onExport(true); // ignored while one runs
    EXPECT_EQ(prompts.chooserTitles.size(), 1u);

    ASSERT_TRUE(finishes());
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.notices[0].title, "Song export");
    EXPECT_TRUE(prompts.notices[0].ok);
    // What was written and where: one bar at 128 bpm and the 2 s tail.
    EXPECT_EQ(prompts.notices[0].message,
              "Rendered\n\nWritten to " + folder.file().getFullPathName() + ":\nmix.wav (3.88 s)");
    EXPECT_TRUE(studio().exportEnabled);
    EXPECT_FALSE(Access::exportProgress(*editor).isVisible());
    const auto mix = folder.path / "mix.wav";
    ASSERT_TRUE(fs::exists(mix));
    // Past the 44-byte WAV header the data must divide into 6-byte frames, the size of two 24-bit
    // samples. This checks alignment, not length.
    EXPECT_EQ((fs::file_size(mix) - 44) % 6, 0u);
    EXPECT_FALSE(fs::exists(folder.path / "part-01.wav"));
}

TEST_F(EditorExport, AsksBeforeOverwritingExportFiles)
{
    setPositions(1);
    struct Case
    {
        const char* what;
        std::vector<std::string> present;
        bool stems;
        bool asked;
    };
    // A question is due only for files this export would write: part-03.wav matters with stems but
    // not for a mix alone, and mix.wav.bak is not mix.wav. Rows that expect a question need a name
    // in the list, as the check below reads the first one.
    const Case cases[] = {
        { "empty folder", {}, true, false },
        { "an earlier mix", { "mix.wav" }, false, true },
        { "a stem, mix only", { "part-03.wav" }, false, false },
        { "a stem, with stems", { "part-14.wav" }, true, true },
        { "other files", { "notes.txt", "mix.wav.bak" }, true, false },
    };
    for (const auto& c : cases)
    {
        TempFolder target;
        for (const auto& name : c.present)
            writeText(target.path / name, "old");
        for (bool answer : { false, true })
        {
            open(); // a fresh editor; closing the last one cancelled its export
            prompts.folder = target.file();
            prompts.answer = answer;
            // The prompts outlive each editor, so questions from the previous pass would otherwise
            // be counted again.
            prompts.questions.clear();
            studio().onExport(c.stems);
            EXPECT_EQ(prompts.questions.size(), c.asked ? 1u : 0u) << c.what;
            // Where nothing is asked, the answer has no effect and both passes start an export.
            EXPECT_EQ(Access::exporting(*editor), answer || ! c.asked) << c.what;
            if (c.asked)
            {
                EXPECT_TRUE(prompts.questions[0].contains(juce::String(c.present[0]))) << prompts.questions[0];
            }
        }
        // Ends the last pass's export before the files are read and before the target folder is
        // removed.
        close();
        for (const auto& name : c.present)
            EXPECT_EQ(readText(target.path / name), "old") << c.what << " " << name;
    }
}

TEST_F(EditorExport, CancelStopsTheExportAndLeavesNoPartialFile)
{
    // At 1.875 s a bar, 32 positions make 60 s of song, plus the 8 s tail below, which leaves time
    // to cancel midway.
    setPositions(32);
    processor.settings.exportTailSeconds = 8;
    editor->showStudio(true);
    studio().onExport(true);
    ASSERT_TRUE(Access::exporting(*editor));
    auto& cancel = Access::cancelExportButton(*editor);
    EXPECT_TRUE(cancel.isVisible());
    // Progress above zero shows that rendering has begun. Without a job the fraction is -1, so
    // this can't pass by accident.
    ASSERT_TRUE(waitFor([&] { return Access::exportFraction(*editor) > 0.0; }));
    // JUCE posts this click as a message, so nothing happens until the messages are pumped.
    cancel.triggerClick();
    pumpMessages();
    // The button is disabled as soon as the click is handled, but hidden only once the job has
    // ended.
    EXPECT_FALSE(cancel.isEnabled());
    ASSERT_TRUE(finishes());
    EXPECT_FALSE(cancel.isVisible());
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.notices[0].message,
              "Export cancelled: no file in " + folder.file().getFullPathName() + " was changed.");
    EXPECT_TRUE(fs::is_empty(folder.path)); // no file, finished or partial
    EXPECT_TRUE(studio().exportEnabled);
}

TEST_F(EditorExport, ClosingDuringAnExportCancelsItAndKeepsEarlierFiles)
{
    // Long enough that it is still rendering when the editor closes.
    setPositions(32);
    processor.settings.exportTailSeconds = 8;
    writeText(folder.path / "mix.wav", "earlier mix");
    writeText(folder.path / "part-01.wav", "earlier stem");
    // Both the mix and a stem exist, yet they must share a single question.
    studio().onExport(true);
    ASSERT_EQ(prompts.questions.size(), 1u);
    ASSERT_TRUE(Access::exporting(*editor));
    ASSERT_TRUE(waitFor([&] { return Access::exportFraction(*editor) > 0.0; }));
    // The editor is gone from here on, so the checks below use only the disk and the prompts,
    // which belong to the fixture.
    close();

    EXPECT_EQ(readText(folder.path / "mix.wav"), "earlier mix");
    EXPECT_EQ(readText(folder.path / "part-01.wav"), "earlier stem");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path))
        left.push_back(entry.path().filename().string());
    // Directory iteration has no specified order.
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string> { "mix.wav", "part-01.wav" })); // no temporaries left
    EXPECT_TRUE(prompts.notices.empty());
}

TEST_F(EditorExport, WritesTheEditSongAsAMidiFile)
{
    setPositions(1);
    // Calling the handler directly runs it at once, with no message to pump.
    Access::writeMidiButton(*editor).onClick();
    ASSERT_EQ(prompts.chooserTitles.size(), 1u);
    EXPECT_TRUE(prompts.questions.empty());
    ASSERT_TRUE(Access::writingMidi(*editor));
    EXPECT_FALSE(Access::writeMidiButton(*editor).isEnabled());
    ASSERT_TRUE(finishes());
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.notices[0].title, "Write MIDI file");
    EXPECT_TRUE(prompts.notices[0].ok) << prompts.notices[0].message;
    const auto file = folder.path / "song.mid";
    ASSERT_TRUE(fs::exists(file));
    // A standard MIDI file opens with the chunk name MThd.
    EXPECT_EQ(readText(file).substr(0, 4), "MThd");
    EXPECT_TRUE(Access::writeMidiButton(*editor).isEnabled());

    // A second write to the same file asks first; "Cancel" keeps the file.
    writeText(file, "earlier");
    prompts.answer = false;
    Access::writeMidiButton(*editor).onClick();
    // The first write asked nothing, so this one question comes from the second.
    ASSERT_EQ(prompts.questions.size(), 1u);
    EXPECT_TRUE(prompts.questions[0].contains("song.mid"));
    EXPECT_FALSE(Access::writingMidi(*editor));
    EXPECT_EQ(readText(file), "earlier");
}

TEST_F(EditorExport, ClosingDuringAMidiFileWriteCancelsIt)
{
    // A long song keeps the write running until the check after the click. The default answer is
    // yes, so the overwrite question doesn't stop it.
    setPositions(64);
    const auto file = folder.path / "song.mid";
    writeText(file, "earlier");
    Access::writeMidiButton(*editor).onClick();
    ASSERT_EQ(prompts.questions.size(), 1u);
    ASSERT_TRUE(Access::writingMidi(*editor));
    close();
    EXPECT_EQ(readText(file), "earlier");
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(folder.path))
        left.push_back(entry.path().filename().string());
    EXPECT_EQ(left, (std::vector<std::string> { "song.mid" }));
    EXPECT_TRUE(prompts.notices.empty());
}
} // namespace
} // namespace kiv::test
