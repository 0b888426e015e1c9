/*
 * Builds the studio page's widgets, connects them to the edit song and the mixer values, and keeps
 * them showing the current state. A user's change runs from a widget's callback into the bank or
 * the strips array and out through the view's own callbacks. The way back is sync for the song and
 * showStrips for the mixer, both of which set widgets without notification so that showing a value
 * does not count as a change. While recording is set, sync disables the song's editing widgets.
 */
#include "studio/StudioView.h"

#include "studio/SongNameFilter.h"
#include "studio/StudioIds.h"
#include "studio/StudioText.h"

#include <algorithm>

namespace kiv::studio
{
// The order matters: sync comes last because it selects entries by id in combo boxes that
// buildWidgets must have filled. Recording stays disabled until setRecordEventsEnabled, and
// exporting until sync finds exportEnabled set.
StudioView::StudioView(song::Bank& songs, const song::Catalogue& patterns) : bank(songs), catalogue(patterns)
{
    buildWidgets();
    buildStrips();
    buildTransport();
    buildLabels();
    wireActions();
    recordToggle.setEnabled(false);
    exportMixButton.setEnabled(false);
    exportStemsButton.setEnabled(false);
    sync();
}

// The list and the scroll bar are members, destroyed after this body has run, so they must let go
// of the view as model and listener first.
StudioView::~StudioView()
{
    stopTimer();
    laneScroll.removeListener(this);
    eventList.setModel(nullptr);
}

void StudioView::buildWidgets()
{
    for (int slot = 0; slot < song::kSongs; ++slot)
        songBox.addItem(songSlotName(slot), slot + 1);
    // The count comes from a default-made Catalogue, not from the one the view was given.
    for (int pattern = 0; pattern < int(song::Catalogue {}.size()); ++pattern)
        patternBox.addItem(patternName(pattern), pattern + 1);
    // Id 1 means off, so the slots start at id 2: slot 3 has id 5. sync uses the same mapping.
    nextSongBox.addItem("Next: Off", 1);
    for (int slot = 0; slot < song::kSongs; ++slot)
        nextSongBox.addItem("Next: " + songSlotName(slot), slot + 2);

    transposeSlider.setRange(song::kMinNoteOffset, song::kMaxNoteOffset, 1.0);
    transposeSlider.setTextBoxStyle(juce::Slider::TextBoxLeft, false, 34, 24);
    tempoSlider.setRange(song::kMinTempo, song::kMaxTempo, 0.01);
    tempoSlider.setTextValueSuffix(" BPM");
    tempoSlider.setTextBoxStyle(juce::Slider::TextBoxRight, false, 65, 24);

    nameField.setTextToShowWhenEmpty("Song name", juce::Colours::grey);
    // The true hands the filter to the text field, which deletes it.
    nameField.setInputFilter(new SongNameFilter(), true);

    eventList.setModel(this);
    eventList.setRowHeight(24);
    eventList.setColour(juce::ListBox::backgroundColourId, juce::Colour(0xff1b2b35));

    // This table gives each widget its component id and also adds it to the view, so a widget left
    // out would not appear. The strips and the transport widgets are added by their own build
    // methods.
    const std::pair<juce::Component*, const char*> named[] = {
        { &songBox, ids::song },
        { &patternBox, ids::pattern },
        { &transposeSlider, ids::transpose },
        { &addButton, ids::addPosition },
        { &insertButton, ids::insertPosition },
        { &deleteButton, ids::deletePosition },
        { &writeButton, ids::writeSong },
        { &tempoLockToggle, ids::tempoLock },
        { &muteHoldToggle, ids::muteHold },
        { &nameField, ids::name },
        { &tempoSlider, ids::tempo },
        { &nextSongBox, ids::nextSong },
        { &clearButton, ids::clearSong },
        { &recordToggle, ids::recordEvents },
        { &exportMixButton, ids::exportMix },
        { &exportStemsButton, ids::exportStems },
        { &eventList, ids::events },
        { &deleteEventButton, ids::deleteEvent },
        { &eraseEventsButton, ids::erasePositionEvents },
    };
    // Widgets without a text of their own get a title for accessibility tools.
    const std::pair<juce::Component*, const char*> titled[] = {
        { &songBox, "Song" },
        { &patternBox, "Pattern" },
        { &transposeSlider, "Transpose" },
        { &nameField, "Song name" },
        { &tempoSlider, "Song tempo" },
        { &nextSongBox, "Next song" },
        { &eventList, "Recorded events" },
    };
    for (const auto& [component, title] : titled)
        component->setTitle(title);
    for (const auto& [component, id] : named)
    {
        component->setComponentID(id);
        addAndMakeVisible(*component);
    }
}

void StudioView::buildStrips()
{
    for (int part = 0; part < kMixerParts; ++part)
    {
        auto& strip = stripWidgets[std::size_t(part)];
        // Component ids end in the part's index, titles begin with its label: index 5 belongs to
        // the part titled "6A".
        const auto suffix = juce::String(part);
        strip.level.setRange(0.0, 1.0, 0.001);
        strip.pan.setRange(-1.0, 1.0, 0.01);
        strip.level.setComponentID(ids::level + suffix);
        strip.pan.setComponentID(ids::pan + suffix);
        strip.mute.setComponentID(ids::mute + suffix);
        strip.solo.setComponentID(ids::solo + suffix);
        // A text button does not latch by default, and changeStrip reads the toggle state, so
        // latching has to be switched on.
        strip.mute.setClickingTogglesState(true);
        strip.solo.setClickingTogglesState(true);
        strip.mute.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffd0594a));
        strip.solo.setColour(juce::TextButton::buttonOnColourId, juce::Colour(0xffe9c763));
        strip.solo.setColour(juce::TextButton::textColourOnId, juce::Colours::black);
        strip.level.setTitle(partLabel(part) + " level");
        strip.pan.setTitle(partLabel(part) + " pan");
        strip.mute.setTitle(partLabel(part) + " mute");
        strip.solo.setTitle(partLabel(part) + " solo");
        strip.output.setComponentID(ids::output + suffix);
        strip.output.setTitle(partLabel(part) + " output");
        for (juce::Component* c :
             { static_cast<juce::Component*>(&strip.level), static_cast<juce::Component*>(&strip.pan),
               static_cast<juce::Component*>(&strip.mute), static_cast<juce::Component*>(&strip.solo),
               static_cast<juce::Component*>(&strip.output) })
            addAndMakeVisible(*c);
        // These four share one handler, which reads the whole strip again. The output button holds
        // no value to read, so it opens a menu instead.
        strip.level.onValueChange = [this, part] { changeStrip(part); };
        strip.pan.onValueChange = [this, part] { changeStrip(part); };
        strip.mute.onClick = [this, part] { changeStrip(part); };
        strip.solo.onClick = [this, part] { changeStrip(part); };
        strip.output.onClick = [this, part] { showOutputMenu(part); };
    }
    // The widgets must hold the stored values before the user touches one, since changeStrip
    // copies level, pan, mute and solo back together.
    showStrips();
}

// Connects each widget to its action, turning the combo boxes' ids back into zero-based numbers
// where the handler expects them.
void StudioView::wireActions()
{
    songBox.onChange = [this] { selectSong(songBox.getSelectedId() - 1); };
    patternBox.onChange = [this] { setPattern(patternBox.getSelectedId() - 1); };
    transposeSlider.onValueChange = [this] { setTranspose(juce::roundToInt(transposeSlider.getValue())); };
    addButton.onClick = [this] { addPosition(); };
    insertButton.onClick = [this] { insertPosition(); };
    deleteButton.onClick = [this] { deletePosition(); };
    writeButton.onClick = [this] { writeSong(); };
    tempoLockToggle.onClick = [this]
    {
        // The widget is disabled while recording, but only once sync has run, so the handler
        // checks for itself.
        if (recording)
            return;
        bank.edit.tempoLock = tempoLockToggle.getToggleState();
        edited();
    };
    muteHoldToggle.onClick = [this]
    {
        if (recording)
            return;
        bank.edit.muteHold = muteHoldToggle.getToggleState();
        edited();
    };
    nameField.onTextChange = [this] { setSongName(nameField.getText()); };
    tempoSlider.onValueChange = [this]
    {
        if (recording)
            return;
        // sync sets this slider without notification, so the value it shows does not come back
        // here as a new edit.
        bank.edit.tempo = tempoSlider.getValue();
        edited();
    };
    // Passes the item id itself, not a slot: 1 is off and slot 0 is 2.
    nextSongBox.onChange = [this] { setNextSong(nextSongBox.getSelectedId()); };
    recordToggle.onClick = [this] { toggleRecord(recordToggle.getToggleState()); };
    exportMixButton.onClick = [this]
    {
        // false asks for the mix alone, true for the mix with its stems.
        if (! recording && onExport)
            onExport(false);
    };
    exportStemsButton.onClick = [this]
    {
        if (! recording && onExport)
            onExport(true);
    };
    deleteEventButton.onClick = [this] { deleteEvent(); };
    eraseEventsButton.onClick = [this] { erasePositionEvents(); };
    clearButton.onClick = [this] { clearSong(); };
}

// Brings every song widget in line with the bank and the view's public switches. Those switches
// are plain members, so changing one has no effect on the widgets until this runs.
void StudioView::sync()
{
    const auto& song = bank.edit;
    songBox.setSelectedId(bank.selected + 1, juce::dontSendNotification);
    const juce::String name = juce::String::fromUTF8(song.name.data(), int(song.name.size()));
    // Text that already matches is left alone, so a sync during typing does not disturb the caret.
    if (nameField.getText() != name)
        nameField.setText(name, false);
    tempoSlider.setValue(song.tempo, juce::dontSendNotification);
    // The reverse of the ids given in buildWidgets: slot 3 selects id 5, and a disabled next song
    // selects id 1.
    nextSongBox.setSelectedId(song.nextSongEnabled ? song.nextSong + 2 : 1, juce::dontSendNotification);

    // Without a selected position the pattern and transpose widgets keep their last values and are
    // disabled further down.
    const bool sel = hasSelectedPosition();
    if (sel)
    {
        const auto& position = song.positions[selectedPosition];
        patternBox.setSelectedId(position.pattern + 1, juce::dontSendNotification);
        transposeSlider.setValue(position.noteOffset, juce::dontSendNotification);
    }

    // The list first: dropping rows that no longer exist may report a new selection.
    if (selectedEvent >= int(song.events.size()))
        selectedEvent = -1;
    eventList.updateContent();
    // Built only after updateContent, which may have changed selectedEvent through
    // selectedRowsChanged. The range excludes its end, so { 3, 4 } selects row 3 alone.
    juce::SparseSet<int> rows;
    if (selectedEvent >= 0)
        rows.addRange({ selectedEvent, selectedEvent + 1 });
    eventList.setSelectedRows(rows, juce::dontSendNotification);
    eventList.repaint();

    const bool e = ! recording;
    for (juce::Component* c :
         { static_cast<juce::Component*>(&songBox), static_cast<juce::Component*>(&nameField),
           static_cast<juce::Component*>(&tempoSlider), static_cast<juce::Component*>(&nextSongBox),
           static_cast<juce::Component*>(&clearButton), static_cast<juce::Component*>(&tempoLockToggle),
           static_cast<juce::Component*>(&muteHoldToggle) })
        c->setEnabled(e);
    for (juce::Component* c :
         { static_cast<juce::Component*>(&patternBox), static_cast<juce::Component*>(&transposeSlider),
           static_cast<juce::Component*>(&deleteButton), static_cast<juce::Component*>(&eraseEventsButton) })
        c->setEnabled(e && sel);
    // A full song takes no further position, so Insert follows Add here.
    const bool room = song.positions.size() < song::kMaxPositions;
    addButton.setEnabled(e && room);
    insertButton.setEnabled(e && sel && room);
    // Without a canWrite callback writing counts as allowed.
    writeButton.setEnabled(e && (! canWrite || canWrite()));
    deleteEventButton.setEnabled(e && selectedEvent >= 0);
    exportMixButton.setEnabled(exportEnabled && e);
    exportStemsButton.setEnabled(exportEnabled && e);

    // The button's text is the only sign that the next click will confirm the clearing.
    clearButton.setButtonText(clearArmed ? "Confirm clear" : "Clear song");
    clampScroll(); // the song may have grown or shrunk
    tempoLockToggle.setToggleState(song.tempoLock, juce::dontSendNotification);
    muteHoldToggle.setToggleState(song.muteHold, juce::dontSendNotification);
    repaint();
}

// Offers the three outputs with the current one ticked. Ids are the output plus 1, because the
// menu reports 0 when it is dismissed without a choice.
void StudioView::showOutputMenu(int part)
{
    const int current = strips[std::size_t(part)].output;
    juce::PopupMenu menu;
    menu.addItem(kMainOutput + 1, "Main L/R", true, current == kMainOutput);
    menu.addItem(kIndividualOutput + 1, "Individual 3/4", true, current == kIndividualOutput);
    menu.addItem(kOwnOutput + 1, "Own output \"" + partLabel(part) + "\"", true, current == kOwnOutput);
    // The menu returns at once and answers later, when the view may be gone; the safe pointer is
    // null by then and the choice is dropped.
    const juce::Component::SafePointer<StudioView> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&stripWidgets[std::size_t(part)].output),
                       [self, part](int chosen)
                       {
                           if (self != nullptr && chosen > 0)
                               self->chooseOutput(part, chosen - 1);
                       });
}

// Values out of range are ignored, leaving the strip as it was and sending no callback.
void StudioView::chooseOutput(int part, int output)
{
    if (part < 0 || part >= kMixerParts || output < kMainOutput || output > kOwnOutput)
        return;
    // Stored before changeStrip, which takes the other values from the widgets but passes the
    // output on as it stands in strips.
    strips[std::size_t(part)].output = output;
    stripWidgets[std::size_t(part)].output.setButtonText(outputText(output));
    changeStrip(part);
}

// Copies strips into the widgets silently, so values coming from outside are not sent back through
// onMixerChange.
void StudioView::showStrips()
{
    for (std::size_t part = 0; part < strips.size(); ++part)
    {
        auto& strip = stripWidgets[part];
        strip.level.setValue(strips[part].level, juce::dontSendNotification);
        strip.pan.setValue(strips[part].pan, juce::dontSendNotification);
        strip.mute.setToggleState(strips[part].mute, juce::dontSendNotification);
        strip.solo.setToggleState(strips[part].solo, juce::dontSendNotification);
        strip.output.setButtonText(outputText(strips[part].output));
    }
}

// Takes over level, pan, mute and solo together, whichever of them changed, and reports the whole
// strip. The part is used as an index unchecked, so it must be 0..13.
void StudioView::changeStrip(int part)
{
    auto& strip = stripWidgets[std::size_t(part)];
    auto& values = strips[std::size_t(part)];
    values.level = float(strip.level.getValue());
    values.pan = float(strip.pan.getValue());
    values.mute = strip.mute.getToggleState();
    values.solo = strip.solo.getToggleState();

    if (onMixerChange)
        onMixerChange(part, values);
}

void StudioView::setRecordEventsEnabled(bool enabled) { recordToggle.setEnabled(enabled); }
// Without notification the toggle's own click handler does not run, so showing the state does not
// start or stop a recording.
void StudioView::setRecordEventsState(bool on) { recordToggle.setToggleState(on, juce::dontSendNotification); }
// Holds until the next sync, which sets the button again from recording and canWrite.
void StudioView::setWriteSongEnabled(bool enabled) { writeButton.setEnabled(enabled); }

int StudioView::getNumRows() { return static_cast<int>(bank.edit.events.size()); }

// The list reports -1 when nothing is selected, and a row past the end is treated the same. Only
// the delete button is updated: sync itself refreshes the list and can lead here, so calling it
// from this method could recurse.
void StudioView::selectedRowsChanged(int lastRowSelected)
{
    selectedEvent = lastRowSelected >= 0 && lastRowSelected < getNumRows() ? lastRowSelected : -1;
    deleteEventButton.setEnabled(! recording && selectedEvent >= 0);
}
} // namespace kiv::studio
