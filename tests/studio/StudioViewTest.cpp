/*
 * Drives a StudioView through its child widgets, its callbacks and direct calls to its input
 * handlers, then checks the song being edited, the notifications sent and, in places, the painted
 * pixels. The view holds references to the fixture's bank and catalogue, so tests often change the
 * bank or the view's public fields directly and then call sync() to bring the widgets into line.
 * User actions take the opposite path: a widget changes the view or the bank, and the callbacks
 * record what was reported. Clicks and typed text arrive through the message queue, which has to
 * be pumped before results are checked. The transport tests add a simulated play state that the
 * view reads back on refresh.
 */
#include "studio/StudioIds.h"
#include "studio/StudioText.h"
#include "studio/StudioView.h"
#include "support/MessagePump.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{
namespace ids = kiv::studio::ids;
using kiv::song::Event;
using kiv::song::EventType;
using kiv::song::Position;
using kiv::studio::StudioView;

// Button clicks and text editor change notices are posted as messages, so their handlers have not
// run until the queue is pumped.
void pump() { kiv::test::pumpMessages(); }

// Default patterns last 16 sixteenths, so every position spans 4 quarters.
constexpr double kPositionQuarters = 4.0;

// Each test gets a new fixture, so the counters start at zero and no edits carry over from another
// test.
struct StudioFixture : ::testing::Test
{
    // The bank and catalogue are declared before the view because it is constructed from them;
    // members are destroyed in reverse order, so the view also goes first.
    kiv::song::Bank bank;
    kiv::song::Catalogue catalogue {};
    StudioView view { bank, catalogue };
    int songsChanged = 0;
    std::vector<int> positionsSelected;

    void SetUp() override
    {
        // The lane's visible width is the view's width less 40, here 1060 pixels; the scroll and
        // follow tests depend on it.
        view.setSize(1100, 800);
        view.onSongsChanged = [this] { ++songsChanged; };
        view.onPositionSelected = [this](int p) { positionsSelected.push_back(p); };
    }

    template <typename T = juce::Component>
    T& widget(const juce::String& id)
    {
        // Only direct children are searched. The cast gives null both for a missing id and for a
        // widget of another type, and the throw then fails the test with the id in its message
        // instead of dereferencing null.
        auto* found = dynamic_cast<T*>(view.findChildWithID(id));
        if (found == nullptr)
            throw std::runtime_error(("no widget " + id).toStdString());
        return *found;
    }
    juce::Button& button(const juce::String& id) { return widget<juce::Button>(id); }
    bool enabled(const juce::String& id) { return widget(id).isEnabled(); }

    void click(const juce::String& id)
    {
        // triggerClick only posts the click, and a button that is disabled when the message
        // arrives ignores it. Tests that need to reach the handler regardless call onClick
        // directly.
        button(id).triggerClick();
        pump();
    }

    // A song of `count` positions (patterns 0, 1, 2, ...) with one event per
    // position whose value tags the position it was recorded on.
    void makeSong(std::size_t count)
    {
        // Writes straight into the edited song, bypassing the view's handlers, so setting up a
        // song neither marks the bank dirty nor counts as a change. The selected position is left
        // as it was.
        auto& song = bank.edit;
        song.positions.clear();
        song.events.clear();
        for (std::size_t i = 0; i < count; ++i)
            song.positions.push_back({ std::uint16_t(i % 256), 0 });
        // Each event sits one quarter into its position, so event i plays at song time 4 * i + 1.
        // A failed assertion returns from makeSong only, not from the calling test.
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(song.addEvent({ 1.0, std::uint16_t(i), EventType::Knob, 2, 7, float(i) }));
        view.sync();
    }

    std::vector<std::pair<int, float>> eventPlaces() const
    {
        // Pairs are kept in stored order. The value still names the position an event was created
        // on, so a pair such as { 1, 2.0 } shows an event that moved from position 2 to 1.
        std::vector<std::pair<int, float>> places;
        for (const auto& e : bank.edit.events)
            places.emplace_back(e.position, e.value);
        return places;
    }

    juce::MouseEvent mouseAt(float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
        // The view is both the event component and the originator, so x and y are in the view's
        // own coordinates and can be passed straight to its handlers.
        return { juce::Desktop::getInstance().getMainMouseSource(),
                 { x, y },
                 {},
                 juce::MouseInputSource::defaultPressure,
                 0.0f,
                 0.0f,
                 0.0f,
                 0.0f,
                 &view,
                 &view,
                 now,
                 { x, y },
                 now,
                 1,
                 false };
    }
    // x of a song time (in quarters) on the lane without scrolling.
    static float laneX(double quarter) { return float(20.0 + 14.0 * quarter); }
    // Measured from laneTop() because the lane moves down when a narrow page wraps its settings.
    float laneY() const { return float(view.laneTop() + 40); }
};

TEST_F(StudioFixture, FullSongRefusesAddAndInsertEvenWhenInvoked)
{
    makeSong(kiv::song::kMaxPositions);
    view.selectedPosition = 3;
    view.sync();
    EXPECT_FALSE(enabled(ids::addPosition));
    EXPECT_FALSE(enabled(ids::insertPosition));
    EXPECT_TRUE(enabled(ids::deletePosition));

    const auto before = bank.edit;
    click(ids::addPosition);
    click(ids::insertPosition);
    // Calling onClick skips the enabled check that stopped the two clicks above, so this proves
    // that the handlers themselves refuse to grow a full song.
    button(ids::addPosition).onClick();
    button(ids::insertPosition).onClick();
    EXPECT_EQ(bank.edit, before);
    EXPECT_FALSE(bank.dirty);
    EXPECT_EQ(songsChanged, 0);
}

TEST_F(StudioFixture, DeletingAPositionTakesItsEventsAndRenumbersLaterOnes)
{
    makeSong(5);
    view.selectedPosition = 1;
    view.sync();
    click(ids::deletePosition);

    ASSERT_EQ(bank.edit.positions.size(), 4u);
    EXPECT_EQ(bank.edit.positions[1].pattern, 2);
    // Event 1 went with its position, and events 2, 3 and 4 each moved down by one. The selection
    // index stays at 1, which now holds the former position 2.
    const std::vector<std::pair<int, float>> expected { { 0, 0.0f }, { 1, 2.0f }, { 2, 3.0f }, { 3, 4.0f } };
    EXPECT_EQ(eventPlaces(), expected);
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_TRUE(bank.dirty);
    EXPECT_EQ(songsChanged, 1);

    // Deleting the last position moves the selection back onto the new last one.
    view.selectedPosition = 3;
    view.sync();
    // Index 3 was the last of four positions; with three left it would be out of range, so the
    // selection has to drop to 2.
    click(ids::deletePosition);
    EXPECT_EQ(view.selectedPosition, 2u);
}

TEST_F(StudioFixture, InsertAtTheFirstPositionCopiesItAndMovesEveryEvent)
{
    makeSong(3);
    // Values that makeSong never produces make the copy recognisable.
    bank.edit.positions[0] = { 9, -5 };
    view.selectedPosition = 0;
    view.sync();
    click(ids::insertPosition);

    const std::vector<Position> positions { { 9, -5 }, { 9, -5 }, { 1, 0 }, { 2, 0 } };
    EXPECT_EQ(bank.edit.positions, positions);
    // The copy takes index 0 and the original moves to 1 together with its event. Events are not
    // duplicated, so nothing is left on position 0.
    const std::vector<std::pair<int, float>> expected { { 1, 0.0f }, { 2, 1.0f }, { 3, 2.0f } };
    EXPECT_EQ(eventPlaces(), expected);
    EXPECT_EQ(view.selectedPosition, 0u);
    EXPECT_TRUE(bank.dirty);
}

TEST_F(StudioFixture, AnEmptySongOffersOnlyAddPosition)
{
    // These controls all act on the selected position, so they must be off while there is none.
    for (const char* id :
         { ids::pattern, ids::transpose, ids::insertPosition, ids::deletePosition, ids::erasePositionEvents })
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(ids::addPosition));

    click(ids::addPosition);
    ASSERT_EQ(bank.edit.positions.size(), 1u);
    EXPECT_EQ(bank.edit.positions[0], Position {});
    EXPECT_EQ(view.selectedPosition, 0u);
    for (const char* id :
         { ids::pattern, ids::transpose, ids::insertPosition, ids::deletePosition, ids::erasePositionEvents })
        EXPECT_TRUE(enabled(id)) << id;

    // Deleting the only position empties the song again.
    click(ids::deletePosition);
    EXPECT_TRUE(bank.edit.positions.empty());
    // The selection reads 0 for an empty song too, so it is a valid index only after checking that
    // positions is not empty.
    EXPECT_EQ(view.selectedPosition, 0u);
    EXPECT_FALSE(enabled(ids::deletePosition));
}

TEST_F(StudioFixture, ClearSongNeedsAConfirmingClick)
{
    makeSong(2);
    bank.edit.name = "Groove";
    view.sync();
    // The first click only arms the button and changes its text; the song and the dirty flag are
    // untouched until the second.
    click(ids::clearSong);
    EXPECT_TRUE(view.clearArmed);
    EXPECT_EQ(button(ids::clearSong).getButtonText(), "Confirm clear");
    EXPECT_EQ(bank.edit.positions.size(), 2u);
    EXPECT_FALSE(bank.dirty);

    click(ids::clearSong);
    EXPECT_FALSE(view.clearArmed);
    EXPECT_EQ(button(ids::clearSong).getButtonText(), "Clear song");
    // The whole song returns to its defaults, including the name, not just its positions and
    // events.
    EXPECT_EQ(bank.edit, kiv::song::Song {});
    EXPECT_TRUE(bank.dirty);
    // Arming is not reported as a change, so two clicks give one notification.
    EXPECT_EQ(songsChanged, 1);
}

TEST_F(StudioFixture, ChangingSongsOrRecordingDisarmsClear)
{
    bank.songs[3].name = "Three";
    click(ids::clearSong);
    // Item ids are the song index plus one, as a combo box reserves id 0 for no selection; id 4 is
    // therefore song 3. The synchronous notification runs the handler before the checks below.
    widget<juce::ComboBox>(ids::song).setSelectedId(4, juce::sendNotificationSync);
    EXPECT_EQ(bank.selected, 3);
    EXPECT_EQ(bank.edit.name, "Three");
    EXPECT_FALSE(view.clearArmed);
    EXPECT_EQ(button(ids::clearSong).getButtonText(), "Clear song");

    makeSong(1);
    click(ids::clearSong);
    std::vector<bool> recordCalls;
    view.onRecordEvents = [&](bool on) { recordCalls.push_back(on); };
    view.setRecordEventsEnabled(true);
    click(ids::recordEvents);
    EXPECT_TRUE(view.recording);
    EXPECT_FALSE(view.clearArmed);
    EXPECT_EQ(recordCalls, std::vector<bool> { true });
    click(ids::recordEvents);
    EXPECT_FALSE(view.recording);
    // Recording disarmed the button, so this click merely arms it again. Had the armed state
    // survived, the position would be gone.
    click(ids::clearSong);
    EXPECT_EQ(bank.edit.positions.size(), 1u);
}

TEST_F(StudioFixture, ClickingTheLaneSelectsThePositionUnderIt)
{
    makeSong(2);
    // Quarter 5 is at x = 20 + 14 * 5 = 90, inside position 1, which covers quarters 4 to 8.
    view.mouseDown(mouseAt(laneX(kPositionQuarters + 1.0), laneY()));
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_EQ(positionsSelected, std::vector<int> { 1 });
    EXPECT_EQ(widget<juce::ComboBox>(ids::pattern).getSelectedId(), 2);

    // Scrolled by one position, the same spot shows the end of the song.
    view.scroll = float(14.0 * kPositionQuarters);
    // With 56 pixels of scroll, x = 90 shows quarter (70 + 56) / 14 = 9, past the song's end at 8.
    view.mouseDown(mouseAt(laneX(kPositionQuarters + 1.0), laneY()));
    view.scroll = 0.0f;
    // A position includes its start but not its end, so quarter 8 belongs to none.
    view.mouseDown(mouseAt(laneX(2 * kPositionQuarters), laneY())); // exactly the song's end
    view.mouseDown(mouseAt(laneX(1.0), float(view.laneTop() - 5))); // above the lane
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_EQ(positionsSelected, std::vector<int> { 1 });

    view.mouseDown(mouseAt(laneX(0.0), laneY()));
    EXPECT_EQ(positionsSelected, (std::vector<int> { 1, 0 }));
}

TEST_F(StudioFixture, WheelScrollsTheLaneButNeverBelowZero)
{
    // At 14 pixels a quarter, 160 quarters take 2240 pixels, which leaves plenty of room to
    // scroll.
    makeSong(40);
    const auto wheel = [this](float deltaY, float y)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove(mouseAt(100.0f, y), details);
    };
    // Half a wheel unit moves 40 pixels, so a full unit is 80. The next call would reach -40 and
    // is held at 0.
    wheel(-0.5f, laneY());
    EXPECT_FLOAT_EQ(view.scroll, 40.0f);
    wheel(1.0f, laneY());
    EXPECT_FLOAT_EQ(view.scroll, 0.0f);
    wheel(-1.0f, float(view.laneTop() + 150)); // below the lane
    EXPECT_FLOAT_EQ(view.scroll, 0.0f);
}

TEST_F(StudioFixture, NameFieldTakesAtMostEightBytesOfWholeCharacters)
{
    auto& field = widget<juce::TextEditor>(ids::name);
    field.setText({}, false);
    // Letters go in one at a time, as if typed, so the limit is tested against the text already in
    // the field; the ninth has to be refused.
    for (const char c : juce::String("ABCDEFGHI"))
        field.insertTextAtCaret(juce::String::charToString(juce::juce_wchar(c)));
    // The editor posts its change notice, so the bank receives the name only once the queue is
    // pumped.
    pump();
    EXPECT_EQ(field.getText(), "ABCDEFGH");
    EXPECT_EQ(bank.edit.name, "ABCDEFGH");
    EXPECT_TRUE(bank.dirty);

    // "é" takes two bytes: after seven letters it no longer fits, after six it does.
    const auto eAcute = juce::String::fromUTF8("\xc3\xa9");
    field.setText("ABCDEFG", false);
    field.moveCaretToEnd();
    field.insertTextAtCaret(eAcute);
    EXPECT_EQ(field.getText(), "ABCDEFG");
    field.setText("ABCDEF", false);
    field.moveCaretToEnd();
    // Inserted text is cut to what fits rather than refused whole: the two-byte letter fills bytes
    // seven and eight, and "xyz" is dropped.
    field.insertTextAtCaret(eAcute + "xyz");
    pump();
    EXPECT_EQ(field.getText(), "ABCDEF" + eAcute);
    EXPECT_EQ(bank.edit.name, "ABCDEF\xc3\xa9");
}

TEST_F(StudioFixture, MixerStripsReportChangesWithoutTouchingTheBank)
{
    makeSong(2);
    const auto before = bank.edit;
    std::vector<std::pair<int, StudioView::MixerPart>> changes;
    view.onMixerChange = [&](int part, const StudioView::MixerPart& values) { changes.emplace_back(part, values); };

    // A strip's widget id is the control's prefix followed by the strip index, here 9.
    widget<juce::Slider>(ids::level + juce::String(9)).setValue(0.3, juce::sendNotificationSync);
    click(ids::mute + juce::String(13));

    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, 9);
    EXPECT_NEAR(changes[0].second.level, 0.3f, 1e-6f);
    EXPECT_EQ(changes[1].first, 13);
    EXPECT_TRUE(changes[1].second.mute);
    EXPECT_NEAR(view.strips[9].level, 0.3f, 1e-6f);
    EXPECT_EQ(bank.edit, before);
    EXPECT_FALSE(bank.dirty);
    EXPECT_EQ(songsChanged, 0);

    // Shown values are set quietly.
    view.strips[0].pan = -0.5f;
    view.showStrips();
    EXPECT_DOUBLE_EQ(widget<juce::Slider>(ids::pan + juce::String(0)).getValue(), -0.5);
    // A count still at two shows that showStrips() did not send the new pan back out as a user
    // change.
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(StudioFixture, RecordingLocksEditingButNotTheMixer)
{
    makeSong(3);
    view.selectedPosition = 1;
    // Export and an event selection are set up first so that these buttons start enabled;
    // otherwise finding them disabled later would say nothing about recording.
    view.exportEnabled = true;
    view.sync();
    widget<juce::ListBox>(ids::events).selectRow(0);
    EXPECT_EQ(view.selectedEvent, 0);
    EXPECT_TRUE(enabled(ids::deleteEvent));
    EXPECT_TRUE(enabled(ids::exportMix));

    // Setting the flag directly avoids the record button; sync() then applies the lock to the
    // widgets.
    view.recording = true;
    view.sync();
    for (const char* id :
         { ids::song, ids::pattern, ids::transpose, ids::addPosition, ids::insertPosition, ids::deletePosition,
           ids::writeSong, ids::tempoLock, ids::muteHold, ids::name, ids::tempo, ids::nextSong, ids::clearSong,
           ids::exportMix, ids::exportStems, ids::deleteEvent, ids::erasePositionEvents })
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled("level0"));

    int exports = 0;
    view.onExport = [&](bool) { ++exports; };
    const auto before = bank.edit;
    // The handlers are called past their disabled buttons and must refuse by themselves. Clear
    // appears twice because a single call would only arm it.
    for (const char* id : { ids::addPosition, ids::insertPosition, ids::deletePosition, ids::clearSong, ids::clearSong,
                            ids::deleteEvent, ids::erasePositionEvents, ids::exportMix, ids::tempoLock })
        button(id).onClick();
    widget<juce::Slider>(ids::tempo).setValue(99.0, juce::sendNotificationSync);
    // Selecting from the lane is locked as well, so position 1 stays selected and no callback
    // fires.
    view.mouseDown(mouseAt(laneX(1.0), laneY()));
    EXPECT_EQ(bank.edit, before);
    EXPECT_FALSE(bank.dirty);
    EXPECT_FALSE(view.clearArmed);
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_TRUE(positionsSelected.empty());
    EXPECT_EQ(exports, 0);
}

TEST_F(StudioFixture, EventsAreDeletedByRowOrErasedBySongTimeOfAPosition)
{
    makeSong(3);
    // Recorded over a longer pattern, this event now plays inside position 1.
    ASSERT_TRUE(bank.edit.addEvent({ kPositionQuarters + 0.5, 0, EventType::Drum, 0, 0, 10.0f }));
    view.sync();

    view.selectedPosition = 1;
    view.sync();
    // Erasing goes by song time, not by the position stored in the event. Position 1 covers
    // quarters 4 to 8, so it takes event 1 at 5.0 and also the event stored on position 0 that
    // plays at 4.5.
    click(ids::erasePositionEvents);
    const std::vector<std::pair<int, float>> erased { { 0, 0.0f }, { 2, 2.0f } };
    EXPECT_EQ(eventPlaces(), erased);

    // Rows follow the order of the song's events, so row 1 is the remaining event with value 2.
    widget<juce::ListBox>(ids::events).selectRow(1);
    click(ids::deleteEvent);
    const std::vector<std::pair<int, float>> deleted { { 0, 0.0f } };
    EXPECT_EQ(eventPlaces(), deleted);
    // -1 means no event is selected, which also disables the delete button.
    EXPECT_EQ(view.selectedEvent, -1);
    EXPECT_FALSE(enabled(ids::deleteEvent));
    EXPECT_EQ(songsChanged, 2);
}

TEST_F(StudioFixture, SettingsWidgetsEditTheSongAndWriteStoresIt)
{
    makeSong(2);
    view.selectedPosition = 1;
    view.sync();
    // Pattern ids are one above the pattern number, so 256 picks pattern 255.
    widget<juce::ComboBox>(ids::pattern).setSelectedId(256, juce::sendNotificationSync);
    widget<juce::Slider>(ids::transpose).setValue(-24.0, juce::sendNotificationSync);
    widget<juce::Slider>(ids::tempo).setValue(87.25, juce::sendNotificationSync);
    // This box is offset by two, unlike the pattern and song boxes: id 5 means song 3, and
    // choosing it also turns nextSongEnabled on.
    widget<juce::ComboBox>(ids::nextSong).setSelectedId(5, juce::sendNotificationSync);
    click(ids::muteHold);
    EXPECT_EQ(bank.edit.positions[1], (Position { 255, -24 }));
    EXPECT_DOUBLE_EQ(bank.edit.tempo, 87.25);
    EXPECT_TRUE(bank.edit.nextSongEnabled);
    EXPECT_EQ(bank.edit.nextSong, 3);
    EXPECT_TRUE(bank.edit.muteHold);
    EXPECT_TRUE(bank.dirty);
    // Pattern, transpose, tempo, next song and mute hold each report exactly one change.
    EXPECT_EQ(songsChanged, 5);

    bool allowed = false;
    view.canWrite = [&] { return allowed; };
    // sync() asks canWrite again, so a changed answer shows on the button only after this call.
    view.sync();
    EXPECT_FALSE(enabled(ids::writeSong));
    // The handler checks canWrite too: called directly, it leaves the song unsaved and still
    // dirty.
    button(ids::writeSong).onClick();
    EXPECT_TRUE(bank.dirty);
    allowed = true;
    view.sync();
    click(ids::writeSong);
    EXPECT_FALSE(bank.dirty);
    EXPECT_EQ(bank.songs[0], bank.edit);
}

TEST_F(StudioFixture, LaneShowsPositionsSelectionAndEventDots)
{
    makeSong(2);
    view.selectedPosition = 1;
    view.sync();
    // At a scale of 1.0, image pixels match the view's coordinates, so laneX() can be used to
    // sample them.
    const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    const int y = view.laneTop() + 55;
    EXPECT_EQ(image.getPixelAt(int(laneX(2.0)), y), juce::Colour(0xff4a8caa));
    EXPECT_EQ(image.getPixelAt(int(laneX(kPositionQuarters + 2.0)), y), juce::Colour(0xffe99763));
    // The event at beat 1 of position 1: a 4-pixel dot centred on its time.
    EXPECT_EQ(image.getPixelAt(int(laneX(kPositionQuarters + 1.0)), view.laneTop() + 72), juce::Colour(0xffffd46e));
    // Quarter 10 is past the song's end at 8, so the empty lane colour shows.
    EXPECT_EQ(image.getPixelAt(int(laneX(2 * kPositionQuarters + 2.0)), y), juce::Colour(0xff253a46));
}
} // namespace

namespace
{
TEST_F(StudioFixture, NarrowPageWrapsTheSettingsIntoTheirOwnRow)
{
    // 1040 is the narrowest width that keeps the one-row layout; one pixel less wraps the settings
    // and moves the lane down from 90 to 125.
    view.setSize(1040, 700);
    EXPECT_EQ(view.laneTop(), 90);
    EXPECT_EQ(widget(ids::tempo).getBounds(), juce::Rectangle<int>(605, 198, 140, 28));
    // A margin of 20 is kept on both sides and at the bottom: 515 + 165 = 680 in a view 700 high.
    EXPECT_EQ(widget(ids::events).getBounds(), juce::Rectangle<int>(20, 515, 1000, 165));
    EXPECT_EQ(widget("solo13").getBounds(), juce::Rectangle<int>(25 + 13 * 71 + 35 - 5, 442, 31, 22));

    view.setSize(1039, 560);
    EXPECT_EQ(view.laneTop(), 125);
    EXPECT_EQ(widget(ids::tempo).getBounds(), juce::Rectangle<int>(385, 80, 145, 28));
    EXPECT_EQ(widget(ids::recordEvents).getBounds(), juce::Rectangle<int>(20, 233, 130, 28));
    // The list would start at 550, but the bottom margin ends at 540. The height is held at 0
    // instead of going to -10.
    EXPECT_EQ(widget(ids::events).getBounds(), juce::Rectangle<int>(20, 550, 999, 0));
}
} // namespace

namespace
{
using Transport = StudioView::Transport;

// Plays the part of the audio side: the view reads now, and its requests are recorded and, for
// play and stop, reflected back into now.
struct StudioTransport : StudioFixture
{
    Transport now;
    std::vector<bool> requests; // play (true) or stop asked for
    std::vector<double> seeks;

    void SetUp() override
    {
        // This override replaces the base SetUp, so without the call the view would have no size
        // and the song and selection callbacks would not be connected.
        StudioFixture::SetUp();
        view.readTransport = [this] { return now; };
        view.onTransport = [this](bool play)
        {
            requests.push_back(play);
            // The play button takes its text from the transport it reads, so a request must show
            // up here for the button to change to Stop.
            now.running = play;
        };
        view.onSeek = [this](double q) { seeks.push_back(q); };
    }
    void at(double quarter, bool playing)
    {
        now.quarter = quarter;
        now.playing = playing;
        // Changing now has no effect on the view until it reads the transport again.
        view.refreshTransport();
    }
};

TEST_F(StudioTransport, PlayButtonAndSpaceStartAndStopUnlessAHostDrivesTheSong)
{
    makeSong(2);
    auto& play = button(ids::play);
    EXPECT_EQ(play.getButtonText(), "Play");
    click(ids::play);
    EXPECT_EQ(play.getButtonText(), "Stop");
    // The key handler is called directly, so no keyboard focus is needed. It returns true for a
    // key it used, and false for others such as 'x' below.
    EXPECT_TRUE(view.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey)));
    EXPECT_EQ(play.getButtonText(), "Play");
    EXPECT_EQ(requests, (std::vector<bool> { true, false }));
    EXPECT_FALSE(view.keyPressed(juce::KeyPress('x')));

    now.hostDriven = true;
    view.refreshTransport();
    EXPECT_FALSE(play.isEnabled());
    // Space must be blocked separately, since disabling the button does not stop the key handler.
    view.keyPressed(juce::KeyPress(juce::KeyPress::spaceKey));
    EXPECT_EQ(requests.size(), 2u);
}

TEST_F(StudioTransport, PlayHeadIsDrawnWhereTheAudioLeftTheSongAndFollowTurnsThePage)
{
    makeSong(40); // 160 quarters: far wider than the lane
    at(6.0, true);
    const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    const int y = view.laneTop() + 50;
    EXPECT_EQ(image.getPixelAt(int(laneX(6.0)), y), juce::Colour(0xfff4f1e8));
    EXPECT_NE(image.getPixelAt(int(laneX(6.0)) + 3, y), juce::Colour(0xfff4f1e8));

    // Following: once the head nears the lane's right edge the next page comes in.
    const float visible = float(view.getWidth() - 40);
    // The head is at 1030 of 1060 visible pixels, 30 from the right edge, which is not yet close
    // enough to turn the page. At 20 pixels, in the next step, it is.
    at(double((visible - 30.0f) / 14.0f), true);
    EXPECT_EQ(view.scroll, 0.0f);
    at(double((visible - 20.0f) / 14.0f), true);
    EXPECT_GT(view.scroll, 0.0f);
    const float scrolled = view.scroll;
    // The new page starts 24 pixels before the head, so the head lands just inside the left edge.
    EXPECT_NEAR(view.scroll, 14.0f * float(now.quarter) - 24.0f, 1e-3f);
    // Stopped, or not following, the view stays where the user left it.
    view.follow = false;
    at(100.0, true);
    EXPECT_EQ(view.scroll, scrolled);
    view.follow = true;
    at(100.0, false);
    EXPECT_EQ(view.scroll, scrolled);
}

TEST_F(StudioTransport, ClickingTheLaneSetsThePlayPositionOnTheBeatBeforeTheClick)
{
    makeSong(3);
    view.mouseDown(mouseAt(laneX(5.7), laneY()));
    view.mouseDown(mouseAt(laneX(0.2), laneY()));
    view.mouseDown(mouseAt(laneX(11.99), laneY()));
    view.mouseDown(mouseAt(laneX(12.5), laneY())); // past the end: nothing
    // Seeks round down to a whole quarter, so 5.7 gives 5 and 11.99 gives 11. The click at 12.5 is
    // past the end at 12 and neither seeks nor selects.
    EXPECT_EQ(seeks, (std::vector<double> { 5.0, 0.0, 11.0 }));
    EXPECT_EQ(positionsSelected, (std::vector<int> { 1, 0, 2 }));
}

TEST_F(StudioTransport, ScrollStaysWithinTheSongAndZoomKeepsTheMiddle)
{
    const auto wheel = [this](float deltaY)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove(mouseAt(100.0f, laneY()), details);
    };
    makeSong(2); // 8 quarters fit the lane: nothing to scroll
    wheel(-5.0f);
    EXPECT_EQ(view.scroll, 0.0f);
    EXPECT_EQ(view.maxScroll(), 0.0f);

    makeSong(40);
    const float songWidth = 14.0f * 160.0f;
    // The lane may scroll 24 pixels past the song's end: 2240 + 24 - 1060 = 1204.
    EXPECT_FLOAT_EQ(view.maxScroll(), songWidth + 24.0f - float(view.getWidth() - 40));
    // Forty units ask for 3200 pixels, well over the limit of 1204.
    for (int i = 0; i < 40; ++i)
        wheel(-1.0f);
    EXPECT_FLOAT_EQ(view.scroll, view.maxScroll());
    auto& bar = widget<juce::ScrollBar>(ids::laneScroll);
    EXPECT_DOUBLE_EQ(bar.getCurrentRangeStart(), double(view.scroll));

    // Deleting positions pulls the scroll back to the shorter song.
    makeSong(30);
    // The sync() in makeSong lowers the scroll from 1204 to the new limit, 1680 + 24 - 1060 = 644.
    EXPECT_FLOAT_EQ(view.scroll, view.maxScroll());

    view.scroll = 700.0f;
    // The centre shows quarter (700 + 530) / 14, about 87.86. At 21 pixels a quarter the scroll
    // has to become about 1315 to keep it there.
    const float middle = (700.0f + float(view.getWidth() - 40) / 2.0f) / 14.0f;
    click(ids::zoomIn);
    EXPECT_FLOAT_EQ(view.pixelsPerQuarter, 21.0f);
    EXPECT_NEAR((view.scroll + float(view.getWidth() - 40) / 2.0f) / view.pixelsPerQuarter, middle, 1e-3);
    // More clicks than needed to reach the smallest zoom; the button then disables itself and
    // ignores the rest.
    for (int i = 0; i < 20; ++i)
        click(ids::zoomOut);
    EXPECT_GE(view.pixelsPerQuarter, 2.0f);
    EXPECT_FALSE(enabled(ids::zoomOut));
    EXPECT_EQ(view.scroll, 0.0f); // the whole song fits again
    // A click lands where the zoomed lane shows it.
    view.mouseDown(mouseAt(20.0f + view.pixelsPerQuarter * 9.5f, laneY()));
    // Quarter 9.5 lies in position 2, which covers 8 to 12. The x above uses the current zoom
    // because laneX() assumes 14 pixels a quarter.
    EXPECT_EQ(positionsSelected.back(), 2);
}

TEST_F(StudioTransport, BlocksNameTheirPatternWholeOrNotAtAllAndTheTooltipSaysAll)
{
    const juce::Font font(12.0f);
    const auto full = kiv::studio::positionLabel(0, 1);
    const auto shortForm = kiv::studio::patternName(1);
    EXPECT_EQ(StudioView::blockLabel(0, 1, 500.0f, font), full);
    // One pixel too few is enough to fall back to the short name, and then to no text, so a label
    // is never cut off.
    EXPECT_EQ(StudioView::blockLabel(0, 1, font.getStringWidthFloat(full) - 1.0f, font), shortForm);
    EXPECT_EQ(StudioView::blockLabel(0, 1, font.getStringWidthFloat(shortForm) - 1.0f, font), "");
    // At the default zoom a one-bar block is too narrow for its long label, yet two neighbouring patterns still read apart.
    EXPECT_NE(StudioView::blockLabel(0, 0, 48.0f, font), StudioView::blockLabel(1, 1, 48.0f, font));

    makeSong(2);
    bank.edit.positions[1].noteOffset = 3;
    view.sync();
    // Positions and patterns count from 0 in the song but from 1 in the text: index 1 reads as
    // "Position 2" and pattern 1 as "A.02".
    EXPECT_EQ(view.tooltipAt({ laneX(5.0), laneY() }),
              "Position 2: pattern A.02, transpose +3, 4.00 quarters at 120.00 BPM");
    EXPECT_EQ(view.tooltipAt({ laneX(9.0), laneY() }), "");
}

TEST_F(StudioTransport, EveryControlSaysWhatItIsAndSlidersShowTheirValues)
{
    makeSong(1);
    for (auto* child : view.getChildren())
    {
        auto* client = dynamic_cast<juce::SettableTooltipClient*>(child);
        const bool control =
            dynamic_cast<juce::Button*>(child) != nullptr || dynamic_cast<juce::Slider*>(child) != nullptr
            || dynamic_cast<juce::ComboBox*>(child) != nullptr || dynamic_cast<juce::TextEditor*>(child) != nullptr;
        // Labels and other passive children need neither a tooltip nor a name.
        if (! control)
            continue;
        // The null check comes first, so a control without tooltip support is reported by id
        // instead of crashing the test.
        EXPECT_TRUE(client != nullptr && client->getTooltip().isNotEmpty()) << child->getComponentID();
        // Any one of title, component name or button text is enough to identify a control.
        const bool named = child->getTitle().isNotEmpty() || child->getName().isNotEmpty()
                           || (dynamic_cast<juce::Button*>(child) != nullptr
                               && dynamic_cast<juce::Button*>(child)->getButtonText().isNotEmpty());
        EXPECT_TRUE(named) << child->getComponentID();
    }
    auto& level = widget<juce::Slider>(juce::String(ids::level) + "0");
    auto& pan = widget<juce::Slider>(juce::String(ids::pan) + "0");
    EXPECT_EQ(level.getTextFromValue(0.72), "72%");
    // Pan runs from -1 to 1 and is shown as a side and a percentage; exactly 0 reads "C".
    EXPECT_EQ(pan.getTextFromValue(-0.3), "L 30");
    EXPECT_EQ(pan.getTextFromValue(0.0), "C");
    EXPECT_EQ(pan.getTextFromValue(1.0), "R 100");
    EXPECT_EQ(widget<juce::Slider>(ids::transpose).getTextFromValue(3.0), "3 st");
}
} // namespace
