/*
 * Converts a song bank to a value tree and back. toValueTree writes the numbered songs and then
 * the edit song, which is marked as slot -1; fromValueTree takes such a tree apart song by song
 * and stops at the first failure. The read helpers treat a missing property as its default, but a
 * value of the wrong kind refuses the whole bank, as does one that breaks a range check. Several
 * defaults lie outside the accepted range, which makes those properties required.
 */
#include "state/SongBankTree.h"

#include "song/SongName.h"
#include "state/TextCheck.h"

#include <array>
#include <cmath>
#include <limits>
#include <memory>
#include <string>

namespace kiv::song
{
namespace
{
// Writer and reader share these four names, so after a change to one, trees saved under the old
// name are no longer recognised.
const juce::Identifier songsType { "Songs" };
const juce::Identifier songType { "Song" };
const juce::Identifier positionType { "Position" };
const juce::Identifier eventType { "Event" };

juce::ValueTree songTree(const Song& song, int slot)
{
    juce::ValueTree tree(songType);
    tree.setProperty("slot", slot, nullptr);
    // readSong refuses a name longer than kSongNameBytes or one that is broken UTF-8, and with it
    // the whole bank, so the name goes through fitSongName before it is stored.
    tree.setProperty("name", juce::String::fromUTF8(fitSongName(song.name).c_str()), nullptr);
    tree.setProperty("tempo", song.tempo, nullptr);
    tree.setProperty("tempoLock", song.tempoLock, nullptr);
    tree.setProperty("muteHold", song.muteHold, nullptr);
    // Flag and number share one property. A song with nextSong 5 but the flag off is stored as -1
    // and comes back as 0 with the flag off, so the 5 is not kept.
    tree.setProperty("nextSong", song.nextSongEnabled ? static_cast<int>(song.nextSong) : -1, nullptr);
    // No index is stored with a position: the order of the children is the order of the song.
    for (const auto& p : song.positions)
    {
        juce::ValueTree position(positionType);
        position.setProperty("pattern", static_cast<int>(p.pattern), nullptr);
        position.setProperty("noteOffset", static_cast<int>(p.noteOffset), nullptr);
        tree.appendChild(position, nullptr);
    }
    for (const auto& e : song.events)
    {
        juce::ValueTree event(eventType);
        event.setProperty("position", static_cast<int>(e.position), nullptr);
        event.setProperty("beat", e.beat, nullptr);
        event.setProperty("type", static_cast<int>(e.type), nullptr);
        event.setProperty("part", static_cast<int>(e.part), nullptr);
        event.setProperty("parameter", static_cast<int>(e.parameter), nullptr);
        // A float widened to double here and narrowed again in readSong comes back unchanged.
        event.setProperty("value", static_cast<double>(e.value), nullptr);
        tree.appendChild(event, nullptr);
    }
    return tree;
}

// A whole number read from a property, or `fallback` when it is missing or
// not one (a double that is not integral, or out of int range).
bool readInt(const juce::ValueTree& tree, const juce::Identifier& key, int fallback, int& out)
{
    const auto* v = tree.getPropertyPointer(key);
    if (v == nullptr)
    {
        out = fallback;
        return true;
    }
    if (v->isInt() || v->isInt64() || v->isBool())
    {
        // Compared at 64 bits first, because narrowing at once could turn a huge number into a
        // small valid one.
        const auto wide = static_cast<juce::int64>(*v);
        if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
            return false;
        out = static_cast<int>(wide);
        return true;
    }
    if (v->isDouble())
    {
        const double d = *v;
        // 3.0 reads as 3, while 3.5, NaN and infinity are refused. The 2.0e9 limit lies just
        // inside the int range, so the cast below is defined.
        if (! std::isfinite(d) || d != std::floor(d) || std::abs(d) > 2.0e9)
            return false;
        out = static_cast<int>(d);
        return true;
    }
    return false;
}

// Checks only the kind of the value. NaN and infinity pass, so a caller that needs a finite number
// has to test for it, as readSong does for the tempo.
bool readDouble(const juce::ValueTree& tree, const juce::Identifier& key, double fallback, double& out)
{
    const auto* v = tree.getPropertyPointer(key);
    if (v == nullptr)
    {
        out = fallback;
        return true;
    }
    if (! (v->isDouble() || v->isInt() || v->isInt64() || v->isBool()))
        return false;
    out = static_cast<double>(*v);
    return true;
}

// A flag from a number or a bool, false when missing. JUCE's flag for a
// string trims it first, which reads past the end of broken UTF-8.
bool readFlag(const juce::ValueTree& tree, const juce::Identifier& key, bool& out)
{
    const auto* v = tree.getPropertyPointer(key);
    if (v == nullptr)
    {
        out = false;
        return true;
    }
    if (! (v->isBool() || v->isInt() || v->isInt64() || v->isDouble()))
        return false;
    out = static_cast<bool>(*v);
    return true;
}

bool readSong(const juce::ValueTree& tree, Song& song, int& slot)
{
    int nextSong = -1;
    // The default -2 fails the range test, so a song without a slot is refused; -1 is the edit
    // song.
    if (! readInt(tree, "slot", -2, slot) || slot < -1 || slot >= kSongs)
        return false;
    // Only a string is a name: JUCE's text for other kinds is no name, and
    // turning a stored NaN into text is undefined behaviour in JUCE.
    std::string utf8 = "Untitled";
    if (const auto* stored = tree.getPropertyPointer("name"); stored != nullptr)
    {
        if (! stored->isString())
            return false;
        utf8 = stored->toString().toStdString();
    }
    // The limit counts bytes, not characters: an accented letter such as é takes two.
    if (utf8.size() > kSongNameBytes || ! state::isWellFormedUtf8(utf8))
        return false;
    song.name = utf8;
    // The finite test is needed beside the limits, since NaN compares false with both and would
    // slip through.
    if (! readDouble(tree, "tempo", 120.0, song.tempo) || ! std::isfinite(song.tempo) || song.tempo < kMinTempo
        || song.tempo > kMaxTempo)
        return false;
    if (! readFlag(tree, "tempoLock", song.tempoLock) || ! readFlag(tree, "muteHold", song.muteHold))
        return false;
    if (! readInt(tree, "nextSong", -1, nextSong) || nextSong < -1 || nextSong >= kSongs)
        return false;
    song.nextSongEnabled = nextSong >= 0;
    song.nextSong = static_cast<std::uint8_t>(nextSong >= 0 ? nextSong : 0);

    // Positions first, wherever they stand among the children, then events.
    for (const auto& child : tree)
    {
        if (! child.hasType(positionType))
            continue;
        int pattern = -1;
        int offset = 99;
        // The size is tested before the push, so a song may hold exactly kMaxPositions and the
        // next one refuses the bank. A missing pattern reads as -1 and is refused too.
        if (song.positions.size() >= kMaxPositions || ! readInt(child, "pattern", -1, pattern)
            || ! readInt(child, "noteOffset", 99, offset) || pattern < 0 || pattern > 255 || offset < kMinNoteOffset
            || offset > kMaxNoteOffset)
            return false;
        song.positions.push_back({ static_cast<std::uint16_t>(pattern), static_cast<std::int8_t>(offset) });
    }
    for (const auto& child : tree)
    {
        if (! child.hasType(eventType))
            continue;
        int position = -1;
        int type = -1;
        int part = -2;
        int parameter = 0;
        double beat = -1.0;
        double value = 0.0;
        if (! readInt(child, "position", -1, position) || ! readInt(child, "type", -1, type)
            || ! readInt(child, "part", -2, part) || ! readInt(child, "parameter", 0, parameter)
            || ! readDouble(child, "beat", -1.0, beat) || ! readDouble(child, "value", 0.0, value))
            return false;
        // All of these must hold before the narrowing casts below: a position of 65536 would
        // otherwise wrap to 0 and point at the wrong place.
        if (position < 0 || position > 0xffff || type < 0 || type >= kEventTypes
            || parameter < std::numeric_limits<std::int16_t>::min()
            || parameter > std::numeric_limits<std::int16_t>::max() || ! isEventPart(part))
            return false;
        Event e;
        e.position = static_cast<std::uint16_t>(position);
        e.beat = beat;
        e.type = static_cast<EventType>(type);
        e.part = static_cast<std::int16_t>(part);
        e.parameter = static_cast<std::int16_t>(parameter);
        e.value = static_cast<float>(value);
        if (! song.appendEvent(e))
            return false;
    }
    // Saved events are already in song order; one stable sort covers any that are not.
    song.sortEvents();
    return true;
}
} // namespace

juce::ValueTree toValueTree(const Bank& bank)
{
    juce::ValueTree tree(songsType);
    // fromValueTree accepts this number and no other, so raising it means teaching the reader both
    // versions.
    tree.setProperty("version", 1, nullptr);
    tree.setProperty("selected", static_cast<int>(bank.selected), nullptr);
    tree.setProperty("dirty", bank.dirty, nullptr);
    for (int slot = 0; slot < kSongs; ++slot)
        tree.appendChild(songTree(bank.songs[static_cast<std::size_t>(slot)], slot), nullptr);
    tree.appendChild(songTree(bank.edit, -1), nullptr);
    return tree;
}

bool fromValueTree(const juce::ValueTree& tree, Bank& bank)
{
    int version = -1;
    if (! tree.hasType(songsType) || ! readInt(tree, "version", -1, version) || version != 1)
        return false;

    // Early returns below just drop this bank, and the checks on the selection and the dirty flag
    // still come after the last song has been stored.
    auto scratch = std::make_unique<Bank>();
    std::array<bool, kSongs + 1> seen {}; // slots 0..63, then the edit song
    for (const auto& child : tree)
    {
        // Stricter than readSong, which skips children of a type it does not know.
        if (! child.hasType(songType))
            return false;
        Song song;
        int slot = -2;
        if (! readSong(child, song, slot))
            return false;
        // The edit song's slot -1 maps to the last mark, index kSongs; slot 5 maps to mark 5. A
        // slot that appears twice is refused instead of replacing the first.
        const auto mark = static_cast<std::size_t>(slot < 0 ? kSongs : slot);
        if (seen[mark])
            return false;
        seen[mark] = true;
        (slot < 0 ? scratch->edit : scratch->songs[static_cast<std::size_t>(slot)]) = std::move(song);
    }
    // With duplicates already refused, this leaves exactly one song per slot plus the edit song,
    // in whatever order they were stored.
    for (const bool s : seen)
        if (! s)
            return false;
    int selected = -1;
    if (! readInt(tree, "selected", -1, selected) || selected < 0 || selected >= kSongs)
        return false;
    scratch->selected = static_cast<std::uint8_t>(selected);
    if (! readFlag(tree, "dirty", scratch->dirty))
        return false;
    bank = std::move(*scratch);
    return true;
}
} // namespace kiv::song
