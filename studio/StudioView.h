#pragma once

#include "song/Bank.h"
#include "song/PatternInfo.h"
#include "song/Timeline.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstddef>
#include <functional>

namespace kiv::studio
{
constexpr int kMixerParts = 14;

// The STUDIO page: arranges the edit song of the editor's working bank, edits
// its settings and recorded events, and shows the 14-part mixer. It holds no
// audio state; every change goes into the bank and out through the callbacks.
class StudioView : public juce::Component, public juce::ListBoxModel
{
public:
    // One mixer part's shown values (parts 1, 2, 3, 4, 5, 6A, 6B, 7A, 7B, S1..S5).
    struct MixerPart
    {
        float level = 0.72f;
        float pan = 0.0f;
        bool mute = false;
        bool solo = false;
        // The output the part asks for (kMainOutput, kIndividualOutput, kOwnOutput).
        int output = 0;
    };
    static constexpr int kMainOutput = 0;
    static constexpr int kIndividualOutput = 1; // "Individual 3/4"
    static constexpr int kOwnOutput = 2; // the part's own output in the host

    StudioView(song::Bank& bank, const song::Catalogue& catalogue);
    ~StudioView() override;

    // Copies the edit song into the widgets, sets what is enabled, refreshes
    // the event list and repaints.
    void sync();

    // The editor's switches (it calls sync after changing them).
    bool recording = false; // song-event recording is on; editing is locked
    bool exportEnabled = false; // the editor allows exporting
    bool clearArmed = false; // "Clear song" waits for its confirmation
    std::size_t selectedPosition = 0;
    int selectedEvent = -1;
    float scroll = 0.0f; // timeline scroll in pixels, never negative
    std::array<MixerPart, kMixerParts> strips {};
    // Where each part plays as the editor finds it ("Main", "FX 2", "3/4",
    // "Own"). The strip shows it under its output where the two differ: an
    // effect send keeps the part on Main, or the host has its own output off.
    std::array<juce::String, kMixerParts> playsOn {};

    // Shows `strips` in the strip widgets without calling onMixerChange.
    void showStrips();
    // A part's output as its strip's menu sets it (then onMixerChange).
    void chooseOutput(int part, int output);
    // The "Record events" toggle: whether it can be used, and its state set
    // without notification.
    void setRecordEventsEnabled(bool enabled);
    void setRecordEventsState(bool on);
    // The "Write song" button's enabled state (the editor's timer follows protect).
    void setWriteSongEnabled(bool enabled);

    // Callbacks; an absent one is skipped.
    std::function<void()> onSongsChanged;
    std::function<bool()> canWrite;
    std::function<void(int position)> onPositionSelected;
    std::function<void(bool on)> onRecordEvents;
    std::function<void(bool stems)> onExport;
    std::function<void(int part, const MixerPart& values)> onMixerChange;

    // juce::ListBoxModel: the edit song's recorded events.
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // A click in the lane selects a position; the wheel over it scrolls.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    // Top edge of the timeline lane: lower when the narrow layout wraps the settings.
    int laneTop() const;

private:
    // The widgets of one mixer part.
    struct Strip
    {
        juce::Slider level { juce::Slider::LinearVertical, juce::Slider::NoTextBox };
        juce::Slider pan { juce::Slider::LinearHorizontal, juce::Slider::NoTextBox };
        // Letter buttons that latch: a tick box beside the letter does not fit a narrow strip.
        juce::TextButton mute { "M" };
        juce::TextButton solo { "S" };
        // Shows the output asked for; a click offers the three in a menu.
        juce::TextButton output;
    };

    song::Bank& bank;
    const song::Catalogue& catalogue;

    juce::ComboBox songBox, patternBox, nextSongBox;
    juce::Slider transposeSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxLeft };
    juce::Slider tempoSlider { juce::Slider::LinearHorizontal, juce::Slider::TextBoxRight };
    juce::TextButton addButton { "Add position" }, insertButton { "Insert" }, deleteButton { "Delete" },
        writeButton { "Write song" }, clearButton { "Clear song" };
    juce::ToggleButton tempoLockToggle { "Tempo lock" }, muteHoldToggle { "Mute hold" },
        recordToggle { "Record events" };
    juce::TextEditor nameField;
    juce::TextButton exportMixButton { "Export mix" }, exportStemsButton { "Export mix + stems" };
    juce::TextButton deleteEventButton { "Delete event" }, eraseEventsButton { "Erase position events" };
    juce::ListBox eventList;
    std::array<Strip, kMixerParts> stripWidgets;

    void buildWidgets();
    void buildStrips();
    void wireActions();
    void changeStrip(int part);
    void showOutputMenu(int part);

    bool hasSelectedPosition() const;
    song::Timeline timeline() const;
    // Marks the bank changed, then syncs, repaints and announces it.
    void edited();
    void announce();

    void selectSong(int slot);
    void setPattern(int pattern);
    void setTranspose(int offset);
    void addPosition();
    void insertPosition();
    void deletePosition();
    void writeSong();
    void setSongName(const juce::String& text);
    void setNextSong(int item);
    void toggleRecord(bool on);
    void deleteEvent();
    void erasePositionEvents();
    void clearSong();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(StudioView)
};
} // namespace kiv::studio
