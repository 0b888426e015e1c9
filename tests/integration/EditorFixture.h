#pragma once

#include "integration/MainEditor.h"
#include "plugin/KIVStudioProcessor.h"
#include "plugin/SongExportJob.h"
#include "support/ProcessorRig.h"
#include "support/StereoWav.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

namespace kiv::integration
{
// Reaches the editor's widgets and timer as a user and the message loop would.
struct MainEditorTestAccess
{
    static void tick(MainEditor& e) { e.timerCallback(); }
    static song::Bank& songs(MainEditor& e) { return e.songs; }
    static studio::StudioView& studio(MainEditor& e) { return e.studio; }
    static ui::HardwarePanel& panel(MainEditor& e) { return e.panel; }
    static juce::TextButton& hardwareTab(MainEditor& e) { return e.hardwareTab; }
    static juce::TextButton& studioTab(MainEditor& e) { return e.studioTab; }
    static juce::ComboBox& clockSelector(MainEditor& e) { return e.clockSelector; }
    static juce::ComboBox& tailSelector(MainEditor& e) { return e.tailSelector; }
    static juce::TextButton& loadPcmButton(MainEditor& e) { return e.loadPcmButton; }
    static juce::TextButton& importKitButton(MainEditor& e) { return e.importKitButton; }
    static juce::HyperlinkButton& creditLink(MainEditor& e) { return e.creditLink; }
    static juce::TextButton& writeMidiButton(MainEditor& e) { return e.writeMidiButton; }
    static juce::Label& exportProgress(MainEditor& e) { return e.exportProgress; }
    static juce::TextButton& cancelExportButton(MainEditor& e) { return e.cancelExportButton; }
    static bool exporting(const MainEditor& e) { return e.exporting(); }
    static bool writingMidi(const MainEditor& e) { return e.writingMidi(); }
    static double exportFraction(const MainEditor& e) { return e.exportJob ? e.exportJob->progress() : -1.0; }
};
} // namespace kiv::integration

namespace kiv::test
{
using Access = integration::MainEditorTestAccess;
using integration::MainEditor;
using Strip = studio::StudioView::MixerPart;

// A folder of its own for one test, removed afterwards.
struct TempFolder
{
    TempFolder()
    {
        path = std::filesystem::temp_directory_path()
               / ("kiv-editor-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
        std::filesystem::remove_all(path);
        std::filesystem::create_directories(path);
    }
    ~TempFolder() { std::filesystem::remove_all(path); }
    juce::File file() const { return juce::File(path.string()); }
    std::filesystem::path path;
    static inline int counter = 0;
};

// Dialogs that answer at once and remember what they were asked.
struct FakePrompts
{
    struct Notice
    {
        juce::String title;
        juce::String message;
        bool ok = false;
    };
    juce::File folder; // chosen by every folder chooser
    juce::File saveFile; // chosen by every save chooser
    bool answer = true; // the answer to every question
    std::vector<juce::String> chooserTitles;
    std::vector<juce::String> questions;
    std::vector<Notice> notices;

    void install(MainEditor& editor)
    {
        editor.prompts.chooseFolder = [this](const juce::String& title, auto chosen)
        {
            chooserTitles.push_back(title);
            chosen(folder);
        };
        editor.prompts.chooseSaveFile = [this](const juce::String& title, const juce::String&, auto chosen)
        {
            chooserTitles.push_back(title);
            chosen(saveFile);
        };
        editor.prompts.confirm = [this](const juce::String&, const juce::String& question, auto reply)
        {
            questions.push_back(question);
            reply(answer);
        };
        editor.prompts.notify = [this](const juce::String& title, const juce::String& message, bool ok) {
            notices.push_back({ title, message, ok });
        };
    }
};

// A processor, an editor on it with fake dialogs, and the studio view's
// actions as its widgets perform them.
struct EditorFixture : ::testing::Test
{
    ProcessorRig rig;
    KIVStudioProcessor& processor = rig.processor;
    FakePrompts prompts;
    std::unique_ptr<MainEditor> editor;

    void SetUp() override { open(); }

    void open()
    {
        editor.reset();
        editor = std::make_unique<MainEditor>(processor);
        prompts.install(*editor);
    }
    void close() { editor.reset(); }

    song::Bank& songs() { return Access::songs(*editor); }
    studio::StudioView& studio() { return Access::studio(*editor); }
    void tick(int times = 1)
    {
        for (int i = 0; i < times; ++i)
            Access::tick(*editor);
    }

    // An edit in the view: the bank changes, then the view announces it.
    template <typename Edit>
    void editSongs(Edit&& edit)
    {
        edit(songs());
        songs().dirty = true;
        studio().sync();
        studio().onSongsChanged();
    }
    void setPositions(int count, int pattern = 0)
    {
        editSongs(
            [&](song::Bank& bank)
            {
                bank.edit.positions.assign(static_cast<std::size_t>(count),
                                           song::Position { static_cast<std::uint16_t>(pattern), 0 });
            });
    }
    // The "Record events" toggle as the view handles it.
    void recordEvents(bool on)
    {
        auto& view = studio();
        view.recording = on;
        view.clearArmed = false;
        view.sync();
        view.onRecordEvents(on);
        view.sync();
    }
    // Runs the song in song mode until the song time passes `quarter`.
    void playUntil(double quarter)
    {
        processor.settings.songMode = true;
        processor.status.running = true;
        for (int i = 0; i < 10000 && processor.currentSongBeat() < quarter; ++i)
            rig.run(512);
    }
};
} // namespace kiv::test
