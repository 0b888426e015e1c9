#pragma once

#include "integration/EditorPrompts.h"
#include "song/Bank.h"
#include "song/PatternInfo.h"
#include "song/Render.h"
#include "studio/StudioView.h"
#include "ui/HardwarePanel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstdint>
#include <memory>

class KIVStudioProcessor;

namespace kiv::plugin
{
class KitImportJob;
class SongExportJob;
class SongMidiFileJob;
} // namespace kiv::plugin

namespace kiv::integration
{
// The plug-in window: a top bar over two pages shown one at a time, the
// hardware panel ("HARDWARE") and the studio view ("STUDIO"). It keeps the
// studio's working copy of the song bank and hands it to the processor,
// arms and drains song-event capture, and runs song export and MIDI file
// writing on their own threads. Its work is split by concern: construction,
// layout, tabs and the timer here (MainEditor.cpp); the working copy
// (EditorSongs.cpp); capture (EditorCapture.cpp); the mixer (EditorMixer.cpp);
// export and the MIDI file (EditorExport.cpp).
class MainEditor : public juce::AudioProcessorEditor, public juce::FileDragAndDropTarget, private juce::Timer
{
public:
    explicit MainEditor(KIVStudioProcessor& processor);
    ~MainEditor() override;

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Space plays and stops on either page when the page itself did not take it.
    bool keyPressed(const juce::KeyPress& key) override;

    // A folder or audio files dropped on the editor are imported as a new kit.
    bool isInterestedInFileDrag(const juce::StringArray& files) override;
    void filesDropped(const juce::StringArray& files, int x, int y) override;
    // Converts the files (or the folders' audio files) into a new kit and
    // loads it, on a thread of its own; the result is told when it ends.
    void importKit(const juce::Array<juce::File>& sources, const juce::String& kitName);
    bool importing() const;

    // Shows the STUDIO page (song mode on) or the HARDWARE page.
    void showStudio(bool show);
    bool studioShown() const { return studioVisible; }

    // The working song bank as the saved state's song tree, in the value
    // tree's binary form.
    juce::MemoryBlock serializeSongs() const;
    // Hands the working copy to the processor and remembers what was handed.
    void publishSongs();

    // File choosers and alerts; tests replace them, since modal dialogs
    // cannot run headless.
    EditorPrompts prompts;
    // Where Import kit writes its kits (the user's data folder; tests use their own).
    juce::File importedKits;

    static constexpr int kTopBarHeight = 38;

private:
    friend struct MainEditorTestAccess;

    void timerCallback() override;
    void buildTopBar();
    void showHardware();

    // --- the working copy (EditorSongs.cpp) ---
    // Takes the processor's bank as the working copy and re-syncs the view.
    void refreshSongs();
    // The processor's bank changed elsewhere (a restore, a tempo edit): take
    // it unless the editor has a change of its own not yet handed over.
    void followProcessorSongs();
    bool hasUnpublishedChange() const;
    void updateStudioButtons();
    void loadStrips();
    // Each strip's output and where its part plays, from the settings and the host's outputs.
    void showWherePartsPlay();

    // --- song-event capture (EditorCapture.cpp) ---
    void recordEvents(bool on);
    void startRecording();
    void stopRecording();
    void endCaptureForClose();

    // --- the mixer (EditorMixer.cpp) ---
    void mixerChanged(int part, const studio::StudioView::MixerPart& values);

    // --- the studio page's transport (EditorTransport.cpp) ---
    void wireTransport();
    studio::StudioView::Transport transportState() const;
    void setTransport(bool play);

    // --- export and the MIDI file (EditorExport.cpp) ---
    void exportRequested(bool stems);
    void exportToFolder(const juce::File& folder, bool stems);
    void startExport(const juce::File& folder, bool stems);
    void pollExport();
    void cancelExport();
    // The alert's text: the result, then which folder and files were written.
    static juce::String exportReport(const song::RenderResult& result, const juce::File& folder, bool stems,
                                     int sampleRate);
    void writeMidiRequested();
    void writeMidiTo(const juce::File& file);
    void startMidiFile(const juce::File& file);
    void pollMidiFile();
    bool exporting() const;
    bool writingMidi() const;
    void updateMidiButton();

    void chooseSynthPcmFolder();

    // --- kits (EditorKits.cpp) ---
    void chooseKitToImport();
    // The drum part whose key lies under an editor point, or -1.
    int drumPartKeyAt(int x, int y) const;
    void importSoundForPart(int part, const juce::Array<juce::File>& sources);
    void pollImport();
    void showLoadNotices();

    KIVStudioProcessor& processor;
    std::uint64_t songsRevision = 0; // the processor's revision the working copy matches
    song::Bank songs;
    song::Catalogue catalog {};
    ui::HardwarePanel panel;
    studio::StudioView studio;

    juce::TextButton hardwareTab { "HARDWARE" };
    juce::TextButton studioTab { "STUDIO" };
    juce::ComboBox clockSelector;
    juce::ComboBox tailSelector;
    juce::TextButton loadWavsButton { "LOAD WAVS" };
    juce::TextButton loadPcmButton { "LOAD SYNTH PCM" };
    juce::TextButton importKitButton { "IMPORT KIT" };
    juce::HyperlinkButton creditLink;
    // Placed by the editor over the studio page, under its export buttons.
    juce::TextButton writeMidiButton { "Write MIDI file" };
    juce::Label exportProgress;
    juce::TextButton cancelExportButton { "Cancel" };
    juce::TooltipWindow tooltips { this, 600 };
    juce::File exportFolder; // where the running export writes
    bool exportStems = false;
    int exportRate = 44100;

    juce::MemoryBlock published;
    bool studioVisible = false;
    std::unique_ptr<plugin::SongExportJob> exportJob;
    std::unique_ptr<plugin::SongMidiFileJob> midiJob;
    std::unique_ptr<plugin::KitImportJob> importJob;
    std::uint64_t seenLoadNotice = 0;
    int tickCount = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(MainEditor)
};
} // namespace kiv::integration
