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
class StudioView : public juce::Component,
                   public juce::ListBoxModel,
                   public juce::TooltipClient,
                   private juce::ScrollBar::Listener,
                   private juce::Timer
{
public:
    // What the transport shows, read from the instrument on the view's timer.
    struct Transport
    {
        double quarter = 0.0; // the play head's song time
        double tempo = 0.0; // tempo in force, bpm (0: unknown)
        bool running = false; // the transport runs (the play button shows "Stop")
        bool playing = false; // the song sounds
        bool hostDriven = false; // a host's transport plays the song: no play button
    };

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
    float scroll = 0.0f; // timeline scroll in pixels, 0 .. maxScroll()
    float pixelsPerQuarter = 14.0f; // the timeline's zoom
    bool follow = true; // while the song plays the timeline keeps its play head in view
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
    // The transport: play (true) or stop, a click on the timeline sends the
    // song to that time, and where the play head is now.
    std::function<void(bool play)> onTransport;
    std::function<void(double quarter)> onSeek;
    std::function<Transport()> readTransport;

    // Reads the transport now (the timer does so 30 times a second).
    void refreshTransport();
    const Transport& transport() const { return shownTransport; }
    // Play when stopped, stop when running: the play button and Space.
    void togglePlay();
    // Zoom by steps (+1 in, -1 out), keeping the middle of the lane in place.
    void zoomBy(int steps);
    // The largest scroll: the song's end at the lane's right edge.
    float maxScroll() const;
    // The label a position block shows at its width: the longest form that
    // fits whole (position and pattern, then the pattern alone), else none.
    static juce::String blockLabel(int position, int pattern, float width, const juce::Font& font);

    // juce::TooltipClient: the full description of the position block under
    // the mouse (tooltipAt a point of the view).
    juce::String getTooltip() override;
    juce::String tooltipAt(juce::Point<float> at) const;

    // juce::ListBoxModel: the edit song's recorded events.
    int getNumRows() override;
    void paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected) override;
    void selectedRowsChanged(int lastRowSelected) override;

    void paint(juce::Graphics& g) override;
    void resized() override;

    // A click in the lane selects a position; the wheel over it scrolls.
    void mouseDown(const juce::MouseEvent& event) override;
    void mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;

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
    juce::TextButton playButton { "Play" };
    juce::ToggleButton followToggle { "Follow" };
    juce::TextButton zoomOutButton { "-" }, zoomInButton { "+" };
    juce::ScrollBar laneScroll { false };
    // Captions under the widgets that show a value but no name of their own.
    juce::Label songCaption, patternCaption, transposeCaption, nameCaption, tempoCaption;
    Transport shownTransport;

    void buildTransport();
    void buildLabels();
    void layoutCaptions(bool wide);
    void layoutTransport();
    void clampScroll();
    void updateLaneScroll();
    void followPlayHead();
    void scrollBarMoved(juce::ScrollBar* bar, double start) override;
    void timerCallback() override;
    bool inLane(juce::Point<float> at) const;
    // The position under a point of the lane, or -1.
    int positionUnder(juce::Point<float> at) const;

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
