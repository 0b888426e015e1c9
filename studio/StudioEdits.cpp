// What the studio page's widgets do to the edit song. Each action checks its
// own conditions as well, so a call on a disabled widget changes nothing.
#include "studio/StudioView.h"

#include "song/SongName.h"
#include "song/SongPositions.h"

#include <algorithm>

namespace kiv::studio
{
// With no positions the index 0 equals the size, so an empty song has no selected position and the
// actions that need one stop here.
bool StudioView::hasSelectedPosition() const { return selectedPosition < bank.edit.positions.size(); }

// Built afresh from the edit song at each call, so it can't lag behind an edit. Its starts hold
// one entry more than there are positions: the last one is the end of the song.
song::Timeline StudioView::timeline() const { return song::buildTimeline(bank.edit, catalogue); }

// The widgets are synced before the callback runs, so a listener finds the page already agreeing
// with the bank.
void StudioView::announce()
{
    sync();
    repaint();
    if (onSongsChanged)
        onSongsChanged();
}

// Actions that alter the edit song end here. Changes of slot and writes call announce() directly,
// because they must not mark the bank dirty.
void StudioView::edited()
{
    bank.dirty = true;
    announce();
}

void StudioView::selectSong(int slot)
{
    if (recording || ! bank.select(slot))
        return;
    clearArmed = false;
    selectedPosition = 0;
    selectedEvent = -1;
    announce();
}

void StudioView::setPattern(int pattern)
{
    // An empty pattern box gives item ID 0, which arrives here as -1. The range check has to come
    // before the cast to an unsigned type.
    if (recording || ! hasSelectedPosition() || pattern < 0 || pattern >= int(catalogue.size()))
        return;
    bank.edit.positions[selectedPosition].pattern = std::uint16_t(pattern);
    edited();
}

void StudioView::setTranspose(int offset)
{
    if (recording || ! hasSelectedPosition())
        return;
    // Clamped while still an int, since narrowing first could wrap a large offset into the allowed
    // range.
    bank.edit.positions[selectedPosition].noteOffset =
        std::int8_t(std::clamp(offset, song::kMinNoteOffset, song::kMaxNoteOffset));
    edited();
}

void StudioView::addPosition()
{
    auto& song = bank.edit;
    if (recording || ! song::insertPosition(song, song.positions.size(), {}))
        return;
    // The insertion succeeded, so the size is at least 1 and the subtraction can't wrap.
    selectedPosition = song.positions.size() - 1;
    edited();
}

void StudioView::insertPosition()
{
    auto& song = bank.edit;
    // The copy goes in front, so the selection index now names the copy.
    if (recording || ! hasSelectedPosition()
        || ! song::insertPosition(song, selectedPosition, song.positions[selectedPosition]))
        return;
    edited();
}

void StudioView::deletePosition()
{
    auto& song = bank.edit;
    if (recording || ! song::removePosition(song, selectedPosition))
        return;
    // The index stays put and so names the position that followed. Deleting index 4 of 5 leaves 4
    // positions, and min(4, 3) selects the new last one.
    selectedPosition = song.positions.empty() ? 0 : std::min(selectedPosition, song.positions.size() - 1);
    selectedEvent = -1;
    edited();
}

void StudioView::writeSong()
{
    if (recording || (canWrite && ! canWrite()))
        return;
    bank.write(bank.selected);
    announce();
}

void StudioView::setSongName(const juce::String& text)
{
    if (recording)
        return;
    // Pasted or set text may bypass the field's filter; the song still keeps a
    // name that fits, cut at a character boundary.
    const auto name = song::fitSongName(text.toStdString());
    if (name == bank.edit.name)
        return;
    bank.edit.name = name;
    edited();
}

void StudioView::setNextSong(int item)
{
    // Item 1 is "off" and item n stands for slot n - 2, so item 5 chains to slot 3. Turning it off
    // keeps the slot stored earlier.
    if (recording || item < 1 || item > song::kSongs + 1)
        return;
    bank.edit.nextSongEnabled = item > 1;
    if (item > 1)
        bank.edit.nextSong = std::uint8_t(item - 2);
    edited();
}

void StudioView::toggleRecord(bool on)
{
    recording = on;
    clearArmed = false;
    sync();
    if (onRecordEvents)
        onRecordEvents(on);
    // The callback may have changed the page's public switches, so a second sync shows the state
    // it left behind.
    sync();
    repaint();
}

void StudioView::deleteEvent()
{
    auto& events = bank.edit.events;
    if (recording || selectedEvent < 0 || selectedEvent >= int(events.size()))
        return;
    events.erase(events.begin() + selectedEvent);
    selectedEvent = -1;
    edited();
}

void StudioView::erasePositionEvents()
{
    if (recording || ! hasSelectedPosition())
        return;
    const auto starts = timeline().starts;
    const double from = starts[selectedPosition];
    const double to = starts[selectedPosition + 1];
    // A position of no length has nothing to erase, and the bank must not turn dirty for it.
    if (! (to > from))
        return;
    song::eraseEventsBetween(bank.edit, starts, from, to);
    selectedEvent = -1;
    edited();
}

void StudioView::clearSong()
{
    if (recording)
        return;
    // The first click only arms the button, and sync() then shows the confirmation text. The
    // second click clears. Choosing another song or toggling recording disarms it again.
    if (! clearArmed)
    {
        clearArmed = true;
        sync();
        return;
    }
    clearArmed = false;
    bank.edit = song::Song {};
    selectedPosition = 0;
    selectedEvent = -1;
    edited();
}
} // namespace kiv::studio
