/*
 * Drives a StudioView over a song bank and checks what its widgets do to the song, the selection
 * and the callbacks. The fixture builds songs directly in bank.edit and calls sync() so that the
 * view catches up, then works the widgets by ID, by calling their handlers or by synthetic mouse
 * events. Clicks travel through the message queue, so it is pumped before results are checked.
 * Event values carry the number of the position they were made for, which lets a test tell a moved
 * event from a deleted one.
 */
#include "studio/StudioIds.h"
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

void pump() { kiv::test::pumpMessages(); }

// Default patterns last 16 sixteenths, so every position spans 4 quarters.
constexpr double kPositionQuarters = 4.0;

struct StudioFixture : ::testing::Test
{
    // The bank and catalogue are declared before the view because its initializer uses them;
    // members are also destroyed in reverse, so the view goes first.
    kiv::song::Bank bank;
    kiv::song::Catalogue catalogue {};
    StudioView view { bank, catalogue };
    int songsChanged = 0;
    std::vector<int> positionsSelected;

    void SetUp() override
    {
        // Lane and widget places follow from the size, so it is set before any test computes
        // coordinates. 1100 pixels is wide enough for the layout that keeps the settings out of
        // their own row.
        view.setSize(1100, 800);
        view.onSongsChanged = [this] { ++songsChanged; };
        view.onPositionSelected = [this](int p) { positionsSelected.push_back(p); };
    }

    template <typename T = juce::Component>
    T& widget(const juce::String& id)
    {
        // The cast gives null both for an unknown ID and for a widget of another type, so either
        // mistake throws here and fails the test instead of dereferencing null.
        auto* found = dynamic_cast<T*>(view.findChildWithID(id));
        if (found == nullptr)
            throw std::runtime_error(("no widget " + id).toStdString());
        return *found;
    }
    juce::Button& button(const juce::String& id) { return widget<juce::Button>(id); }
    bool enabled(const juce::String& id) { return widget(id).isEnabled(); }

    void click(const juce::String& id)
    {
        // triggerClick() only posts the click, so without the pump the handler would not have run
        // when the test looks. A disabled button ignores such a click, which is why some tests
        // also call onClick directly.
        button(id).triggerClick();
        pump();
    }

    // A song of `count` positions (patterns 0, 1, 2, ...) with one event per
    // position whose value tags the position it was recorded on.
    void makeSong(std::size_t count)
    {
        // The song is written past the view, so bank.dirty and songsChanged stay as they were and
        // a test can count only what the widgets cause.
        auto& song = bank.edit;
        song.positions.clear();
        song.events.clear();
        for (std::size_t i = 0; i < count; ++i)
            song.positions.push_back({ std::uint16_t(i % 256), 0 });
        // A failed ASSERT leaves makeSong() only, not the test that called it; the failure is
        // still recorded.
        for (std::size_t i = 0; i < count; ++i)
            ASSERT_TRUE(song.addEvent({ 1.0, std::uint16_t(i), EventType::Knob, 2, 7, float(i) }));
        // The view has not seen the direct edits, so enabled states and lists are refreshed here.
        view.sync();
    }

    // Reduces each event to its position and its value tag, in stored order. After position 1 of
    // five is deleted, { 1, 2.0 } means that the event made for position 2 now sits on 1.
    std::vector<std::pair<int, float>> eventPlaces() const
    {
        std::vector<std::pair<int, float>> places;
        for (const auto& e : bank.edit.events)
            places.emplace_back(e.position, e.value);
        return places;
    }

    // The view is both the event component and the originator, so x and y are read in the view's
    // own coordinates. The press is a single click without modifiers or dragging.
    juce::MouseEvent mouseAt(float x, float y)
    {
        const auto now = juce::Time::getCurrentTime();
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
    // Forty pixels below the top is inside the lane; the tests use 5 above and 150 below the top
    // as places outside it.
    float laneY() const { return float(view.laneTop() + 40); }
};

TEST_F(StudioFixture, FullSongRefusesAddAndInsertEvenWhenInvoked)
{
    makeSong(kiv::song::kMaxPositions);
    view.selectedPosition = 3;
    view.sync();
    // Only growing is refused at the limit; deleting must stay possible or a full song could not
    // be shortened.
    EXPECT_FALSE(enabled(ids::addPosition));
    EXPECT_FALSE(enabled(ids::insertPosition));
    EXPECT_TRUE(enabled(ids::deletePosition));

    const auto before = bank.edit;
    click(ids::addPosition);
    click(ids::insertPosition);
    // Calling the handlers directly skips the disabled state, so this proves that the handlers
    // themselves check the limit.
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
    // Tag 1 is gone with its position, and tags 2, 3 and 4 have each moved down by one.
    const std::vector<std::pair<int, float>> expected { { 0, 0.0f }, { 1, 2.0f }, { 2, 3.0f }, { 3, 4.0f } };
    EXPECT_EQ(eventPlaces(), expected);
    // The selection keeps its index and so now shows what used to be position 2.
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_TRUE(bank.dirty);
    EXPECT_EQ(songsChanged, 1);

    // Deleting the last position moves the selection back onto the new last one.
    view.selectedPosition = 3;
    view.sync();
    click(ids::deletePosition);
    EXPECT_EQ(view.selectedPosition, 2u);
}

TEST_F(StudioFixture, InsertAtTheFirstPositionCopiesItAndMovesEveryEvent)
{
    makeSong(3);
    bank.edit.positions[0] = { 9, -5 };
    view.selectedPosition = 0;
    view.sync();
    click(ids::insertPosition);

    // The copy takes over both the pattern and the transpose of the selected position, and the old
    // positions follow it.
    const std::vector<Position> positions { { 9, -5 }, { 9, -5 }, { 1, 0 }, { 2, 0 } };
    EXPECT_EQ(bank.edit.positions, positions);
    // Events are not copied: all of them move up by one with their positions, which leaves the new
    // position 0 without any.
    const std::vector<std::pair<int, float>> expected { { 1, 0.0f }, { 2, 1.0f }, { 3, 2.0f } };
    EXPECT_EQ(eventPlaces(), expected);
    // The index stays at 0, so the selection is on the new copy rather than on the position that
    // moved to 1.
    EXPECT_EQ(view.selectedPosition, 0u);
    EXPECT_TRUE(bank.dirty);
}

TEST_F(StudioFixture, AnEmptySongOffersOnlyAddPosition)
{
    for (const char* id :
         { ids::pattern, ids::transpose, ids::insertPosition, ids::deletePosition, ids::erasePositionEvents })
        EXPECT_FALSE(enabled(id)) << id;
    EXPECT_TRUE(enabled(ids::addPosition));

    click(ids::addPosition);
    ASSERT_EQ(bank.edit.positions.size(), 1u);
    // With nothing to copy from, the new position is a default one.
    EXPECT_EQ(bank.edit.positions[0], Position {});
    EXPECT_EQ(view.selectedPosition, 0u);
    for (const char* id :
         { ids::pattern, ids::transpose, ids::insertPosition, ids::deletePosition, ids::erasePositionEvents })
        EXPECT_TRUE(enabled(id)) << id;

    // Deleting the only position empties the song again.
    click(ids::deletePosition);
    EXPECT_TRUE(bank.edit.positions.empty());
    // Zero is also the resting value for an empty song, so selectedPosition is a valid index only
    // when there are positions.
    EXPECT_EQ(view.selectedPosition, 0u);
    EXPECT_FALSE(enabled(ids::deletePosition));
}

TEST_F(StudioFixture, ClearSongNeedsAConfirmingClick)
{
    makeSong(2);
    bank.edit.name = "Groove";
    view.sync();
    click(ids::clearSong);
    // The first click only arms: the label changes, but the song, the dirty flag and the change
    // count do not.
    EXPECT_TRUE(view.clearArmed);
    EXPECT_EQ(button(ids::clearSong).getButtonText(), "Confirm clear");
    EXPECT_EQ(bank.edit.positions.size(), 2u);
    EXPECT_FALSE(bank.dirty);

    click(ids::clearSong);
    EXPECT_FALSE(view.clearArmed);
    EXPECT_EQ(button(ids::clearSong).getButtonText(), "Clear song");
    // Clearing resets the whole song, including its name, and not just the positions and events.
    EXPECT_EQ(bank.edit, kiv::song::Song {});
    EXPECT_TRUE(bank.dirty);
    EXPECT_EQ(songsChanged, 1);
}

TEST_F(StudioFixture, ChangingSongsOrRecordingDisarmsClear)
{
    bank.songs[3].name = "Three";
    click(ids::clearSong);
    // Combo box IDs are one above the song index, since JUCE reserves 0 for no selection: ID 4
    // picks song 3. The synchronous notification makes the change take effect before the next
    // line.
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
    // One click after recording must only arm again. Had the earlier arming survived, this click
    // would have wiped the song and left no positions.
    click(ids::clearSong);
    EXPECT_EQ(bank.edit.positions.size(), 1u);
}

TEST_F(StudioFixture, ClickingTheLaneSelectsThePositionUnderIt)
{
    makeSong(2);
    // Quarter 5 lies at x = 20 + 14 * 5 = 90, one quarter into position 1, which covers x from 76
    // up to 132.
    view.mouseDown(mouseAt(laneX(kPositionQuarters + 1.0), laneY()));
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_EQ(positionsSelected, std::vector<int> { 1 });
    // The pattern box follows the selection; pattern 1 has ID 2.
    EXPECT_EQ(widget<juce::ComboBox>(ids::pattern).getSelectedId(), 2);

    // Scrolled by one position, the same spot shows the end of the song.
    view.scroll = float(14.0 * kPositionQuarters);
    // A scroll of 56 pixels turns x = 90 into quarter (90 - 20 + 56) / 14 = 9, past the 8 quarters
    // of this song, so the click selects nothing.
    view.mouseDown(mouseAt(laneX(kPositionQuarters + 1.0), laneY()));
    view.scroll = 0.0f;
    view.mouseDown(mouseAt(laneX(2 * kPositionQuarters), laneY())); // exactly the song's end
    view.mouseDown(mouseAt(laneX(1.0), float(view.laneTop() - 5))); // above the lane
    // None of the three clicks outside the song changes the selection or calls onPositionSelected
    // again.
    EXPECT_EQ(view.selectedPosition, 1u);
    EXPECT_EQ(positionsSelected, std::vector<int> { 1 });

    // The left edge belongs to the position that starts there, unlike the song's end.
    view.mouseDown(mouseAt(laneX(0.0), laneY()));
    EXPECT_EQ(positionsSelected, (std::vector<int> { 1, 0 }));
}

TEST_F(StudioFixture, WheelScrollsTheLaneButNeverBelowZero)
{
    // Forty positions span 160 quarters or 2240 pixels, more than the view is wide, so there is
    // something to scroll to.
    makeSong(40);
    const auto wheel = [this](float deltaY, float y)
    {
        juce::MouseWheelDetails details {};
        details.deltaY = deltaY;
        view.mouseWheelMove(mouseAt(100.0f, y), details);
    };
    wheel(-0.5f, laneY());
    // A negative delta scrolls forward by 80 pixels per unit, so -0.5 gives 40. The following +1
    // would lead to -40 and is held at 0.
    EXPECT_FLOAT_EQ(view.scroll, 40.0f);
    wheel(1.0f, laneY());
    EXPECT_FLOAT_EQ(view.scroll, 0.0f);
    wheel(-1.0f, float(view.laneTop() + 150)); // below the lane
    EXPECT_FLOAT_EQ(view.scroll, 0.0f);
}

TEST_F(StudioFixture, NameFieldTakesAtMostEightBytesOfWholeCharacters)
{
    auto& field = widget<juce::TextEditor>(ids::name);
    // Text set with false sends no change message, so the bank sees only what is inserted
    // afterwards.
    field.setText({}, false);
    for (const char c : juce::String("ABCDEFGHI"))
        field.insertTextAtCaret(juce::String::charToString(juce::juce_wchar(c)));
    // The editor reports its changes through the message queue, so the name reaches the bank only
    // once that is pumped.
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
    // The inserted text is cut rather than refused as a whole: the two bytes of the accented
    // letter fill the limit of eight and xyz is dropped.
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

    // Strip widgets are found by a prefix plus the zero-based part number, such as level9.
    widget<juce::Slider>(ids::level + juce::String(9)).setValue(0.3, juce::sendNotificationSync);
    click(ids::mute + juce::String(13));

    ASSERT_EQ(changes.size(), 2u);
    EXPECT_EQ(changes[0].first, 9);
    // The slider holds a double and the strip a float, hence the small tolerance.
    EXPECT_NEAR(changes[0].second.level, 0.3f, 1e-6f);
    EXPECT_EQ(changes[1].first, 13);
    EXPECT_TRUE(changes[1].second.mute);
    // The view keeps the new value in strips as well as reporting it, while the song in the bank
    // stays as it was.
    EXPECT_NEAR(view.strips[9].level, 0.3f, 1e-6f);
    EXPECT_EQ(bank.edit, before);
    EXPECT_FALSE(bank.dirty);
    EXPECT_EQ(songsChanged, 0);

    // Shown values are set quietly.
    view.strips[0].pan = -0.5f;
    // Values written to strips reach the widgets through showStrips(), which must not notify:
    // otherwise showing a mix would be reported as a change by the user.
    view.showStrips();
    EXPECT_DOUBLE_EQ(widget<juce::Slider>(ids::pan + juce::String(0)).getValue(), -0.5);
    EXPECT_EQ(changes.size(), 2u);
}

TEST_F(StudioFixture, RecordingLocksEditingButNotTheMixer)
{
    makeSong(3);
    view.selectedPosition = 1;
    // Export is allowed and an event is selected first, so that these buttons are known to be
    // enabled before recording and their later state is due to recording alone.
    view.exportEnabled = true;
    view.sync();
    widget<juce::ListBox>(ids::events).selectRow(0);
    EXPECT_EQ(view.selectedEvent, 0);
    EXPECT_TRUE(enabled(ids::deleteEvent));
    EXPECT_TRUE(enabled(ids::exportMix));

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
    // The handlers are called past their disabled buttons. Clear song appears twice because one
    // call would only arm it; two would empty the song if the lock were missing.
    for (const char* id : { ids::addPosition, ids::insertPosition, ids::deletePosition, ids::clearSong, ids::clearSong,
                            ids::deleteEvent, ids::erasePositionEvents, ids::exportMix, ids::tempoLock })
        button(id).onClick();
    widget<juce::Slider>(ids::tempo).setValue(99.0, juce::sendNotificationSync);
    // Position 0 lies under this click, so an unlocked lane would have moved the selection from 1
    // to 0.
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
    // Position 1 covers quarters 4 to 8. Its own event plays at 4 + 1 = 5, and the drum event
    // stored on position 0 plays at 4.5, so both go although only one is stored on position 1.
    click(ids::erasePositionEvents);
    const std::vector<std::pair<int, float>> erased { { 0, 0.0f }, { 2, 2.0f } };
    EXPECT_EQ(eventPlaces(), erased);

    // Row 1 is now the event with tag 2, because rows follow the list as it stands after the
    // erase.
    widget<juce::ListBox>(ids::events).selectRow(1);
    click(ids::deleteEvent);
    const std::vector<std::pair<int, float>> deleted { { 0, 0.0f } };
    EXPECT_EQ(eventPlaces(), deleted);
    // No row stays selected after the delete, so a second click cannot take the next event by
    // accident.
    EXPECT_EQ(view.selectedEvent, -1);
    EXPECT_FALSE(enabled(ids::deleteEvent));
    EXPECT_EQ(songsChanged, 2);
}

TEST_F(StudioFixture, SettingsWidgetsEditTheSongAndWriteStoresIt)
{
    makeSong(2);
    view.selectedPosition = 1;
    view.sync();
    widget<juce::ComboBox>(ids::pattern).setSelectedId(256, juce::sendNotificationSync);
    widget<juce::Slider>(ids::transpose).setValue(-24.0, juce::sendNotificationSync);
    widget<juce::Slider>(ids::tempo).setValue(87.25, juce::sendNotificationSync);
    // IDs in this box are two above the song index: ID 5 means song 3, and choosing it also
    // switches nextSongEnabled on.
    widget<juce::ComboBox>(ids::nextSong).setSelectedId(5, juce::sendNotificationSync);
    click(ids::muteHold);
    EXPECT_EQ(bank.edit.positions[1], (Position { 255, -24 }));
    EXPECT_DOUBLE_EQ(bank.edit.tempo, 87.25);
    EXPECT_TRUE(bank.edit.nextSongEnabled);
    EXPECT_EQ(bank.edit.nextSong, 3);
    EXPECT_TRUE(bank.edit.muteHold);
    EXPECT_TRUE(bank.dirty);
    // Each of the five edits is reported once.
    EXPECT_EQ(songsChanged, 5);

    bool allowed = false;
    view.canWrite = [&] { return allowed; };
    // canWrite is asked again during sync(), so a change in its answer shows on the button only
    // after that call.
    view.sync();
    EXPECT_FALSE(enabled(ids::writeSong));
    // The handler asks canWrite too: called directly while writing is refused, it leaves the song
    // unsaved and dirty.
    button(ids::writeSong).onClick();
    EXPECT_TRUE(bank.dirty);
    allowed = true;
    view.sync();
    click(ids::writeSong);
    EXPECT_FALSE(bank.dirty);
    // Writing copies the edited song into the selected slot, here slot 0, and clears the dirty
    // flag.
    EXPECT_EQ(bank.songs[0], bank.edit);
}

TEST_F(StudioFixture, LaneShowsPositionsSelectionAndEventDots)
{
    makeSong(2);
    view.selectedPosition = 1;
    view.sync();
    const auto image = view.createComponentSnapshot(view.getLocalBounds(), true, 1.0f);
    // This row of pixels is inside the position blocks but above the event dots, so it shows the
    // block colours alone.
    const int y = view.laneTop() + 55;
    EXPECT_EQ(image.getPixelAt(int(laneX(2.0)), y), juce::Colour(0xff4a8caa));
    EXPECT_EQ(image.getPixelAt(int(laneX(kPositionQuarters + 2.0)), y), juce::Colour(0xffe99763));
    // The event at beat 1 of position 1: a 4-pixel dot centred on its time.
    EXPECT_EQ(image.getPixelAt(int(laneX(kPositionQuarters + 1.0)), view.laneTop() + 72), juce::Colour(0xffffd46e));
    // Quarter 10 is past the song's 8 quarters, so the empty lane colour shows there.
    EXPECT_EQ(image.getPixelAt(int(laneX(2 * kPositionQuarters + 2.0)), y), juce::Colour(0xff253a46));
}
} // namespace

namespace
{
TEST_F(StudioFixture, NarrowPageWrapsTheSettingsIntoTheirOwnRow)
{
    // 1040 pixels is the narrowest width that keeps the wide layout; one pixel less moves the lane
    // and the event list down by 35.
    view.setSize(1040, 700);
    EXPECT_EQ(view.laneTop(), 90);
    EXPECT_EQ(widget(ids::tempo).getBounds(), juce::Rectangle<int>(605, 198, 140, 28));
    EXPECT_EQ(widget(ids::events).getBounds(), juce::Rectangle<int>(20, 515, 1000, 165));
    EXPECT_EQ(widget("solo13").getBounds(), juce::Rectangle<int>(25 + 13 * 71 + 35 - 5, 442, 31, 22));

    view.setSize(1039, 560);
    EXPECT_EQ(view.laneTop(), 125);
    EXPECT_EQ(widget(ids::tempo).getBounds(), juce::Rectangle<int>(385, 80, 145, 28));
    EXPECT_EQ(widget(ids::recordEvents).getBounds(), juce::Rectangle<int>(20, 233, 130, 28));
    // The list would start at 550, below the bottom margin at 560 - 20 = 540, so its height is
    // held at 0 instead of going negative.
    EXPECT_EQ(widget(ids::events).getBounds(), juce::Rectangle<int>(20, 550, 999, 0));
}
} // namespace
