#!/usr/bin/env python3
"""Writes the seed corpus of the song bank tree's fuzz target.

Raw seeds are "Songs" trees in JUCE's binary format: valid banks, and trees
broken one rule (or one count or size) at a time. Script seeds edit the busy
or the fresh bank that the target builds in code (see FuzzSongTree.cpp):
root children 0..63 are the stored songs and 64 the edit song; a song's
properties are slot, name, tempo, tempoLock, muteHold, nextSong, and its
children its positions (pattern, noteOffset), then its events (position,
beat, type, part, parameter, value). Busy songs 0, 9, ... 63 have 1 + n % 5
positions (song 63 the full 256) and ten events.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "state"))
from value_tree import (RawValue, Tree, op_add, op_add_child, op_clear, op_duplicate, op_move, op_nudge,  # noqa: E402
                        op_patch, op_remove, op_remove_node, op_reparent, op_retype, op_set, path,
                        raw_string, v_array, v_bool, v_double, v_int, v_int64, v_long_string, v_string,
                        v_void, write_corpus)

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def song(slot, name="Untitled", tempo=120.0, next_song=-1, positions=(), events=(), extra=()):
    props = [("slot", slot), ("name", name), ("tempo", tempo), ("tempoLock", False), ("muteHold", False),
             ("nextSong", next_song)] + list(extra)
    children = [Tree("Position", [("pattern", p), ("noteOffset", o)]) for p, o in positions]
    children += [Tree("Event", [("position", pos), ("beat", beat), ("type", t), ("part", part),
                                ("parameter", parameter), ("value", value)])
                 for pos, beat, t, part, parameter, value in events]
    return Tree("Song", props, children)


def bank(songs=None, selected=0, dirty=False, version=1, edit=None):
    songs = songs if songs is not None else [song(s) for s in range(64)]
    return Tree("Songs", [("version", version), ("selected", selected), ("dirty", dirty)],
                songs + [edit if edit is not None else song(-1)])


def verse(slot):
    return song(slot, "Verse", 133.5, 4, [(0, 0), (20, -3), (255, 24)],
                [(e % 3, 0.125 * e, e % 8, e % 17 - 1, e * 3, 0.5 + e) for e in range(12)])


def busy_songs():
    songs = [song(s) for s in range(64)]
    songs[3] = verse(3)
    songs[4] = song(4, "Gr\u00fc\u00dfe!", 300.0, 63, [(7, -24)], [(0, 2.0, 7, -1, 0, 300.0), (0, 1.0, 5, 13, 0, 1.0)])
    return songs


def with_song(index, replacement):
    songs = [song(s) for s in range(64)]
    songs[index] = replacement
    return bank(songs)


def raw_seeds():
    valid = bank().encode()
    deep = b"Songs\x00\x00\x01" + b"Song\x00\x00\x01" * 12 + b"Song\x00\x00\x00"
    return {
        "raw-fresh.bin": valid,
        "raw-busy.bin": bank(busy_songs(), selected=3, dirty=True, edit=verse(-1)).encode(),
        "raw-version-2.bin": bank(version=2).encode(),
        "raw-version-double.bin": bank(version=1.0).encode(),
        "raw-63-songs.bin": Tree("Songs", [("version", 1), ("selected", 0)], [song(s) for s in range(63)]).encode(),
        "raw-slot-twice.bin": bank([song(s if s != 9 else 8) for s in range(64)]).encode(),
        "raw-selected-64.bin": bank(selected=64).encode(),
        "raw-pattern-256.bin": with_song(5, song(5, positions=[(256, 0)])).encode(),
        "raw-offset-25.bin": with_song(5, song(5, positions=[(1, 25)])).encode(),
        "raw-event-no-position.bin": with_song(6, song(6, positions=[(1, 0)], events=[(1, 0.0, 0, 0, 0, 1.0)])).encode(),
        "raw-event-part-16.bin": with_song(6, song(6, positions=[(1, 0)], events=[(0, 0.0, 0, 16, 0, 1.0)])).encode(),
        "raw-event-type-8.bin": with_song(6, song(6, positions=[(1, 0)], events=[(0, 0.0, 8, 0, 0, 1.0)])).encode(),
        "raw-event-nan-beat.bin": with_song(6, song(6, positions=[(1, 0)],
                                                    events=[(0, float("nan"), 0, 0, 0, 1.0)])).encode(),
        "raw-name-9-bytes.bin": with_song(7, song(7, "ABCDEFGHI")).encode(),
        "raw-name-overlong.bin": with_song(7, song(7, raw_string(b"\xc1\x81" * 4))).encode(),
        "raw-tempo-string.bin": with_song(7, song(7, tempo="fast")).encode(),
        "raw-next-song-64.bin": with_song(7, song(7, next_song=64)).encode(),
        "raw-int-size-9.bin": Tree("Songs", [("version", RawValue(b"\x09\x01\x01\x00\x00\x00\x00\x00\x00\x00"))]).encode(),
        "raw-array.bin": Tree("Songs", [("version", RawValue(b"\x03\x07\x01\x00"))]).encode(),
        "raw-huge-properties.bin": b"Songs\x00\x04\xff\xff\xff\x7f",
        "raw-huge-children.bin": b"Songs\x00\x00\x04\xff\xff\xff\x7f",
        "raw-negative-children.bin": b"Songs\x00\x00\x81\x01",
        "raw-huge-string.bin": b"Songs\x00\x01name\x00\x04\xff\xff\xff\x7f\x05abc",
        "raw-deep.bin": deep,
        "raw-cut.bin": valid[: len(valid) // 2],
    }


def script_seeds():
    busy, fresh = b"\x00", b"\x01"
    return {
        "edit-none-busy.bin": busy,
        "edit-none-fresh.bin": fresh,
        "edit-tempo-low.bin": busy + op_set(path(9), 2, v_double("19.999")),
        "edit-tempo-int.bin": busy + op_set(path(9), 2, v_int(300)),
        "edit-tempo-int64.bin": busy + op_set(path(9), 2, v_int64(2 ** 40)),
        "edit-257-positions.bin": busy + op_duplicate(path(63, 0), 0),
        "edit-position-255-plus.bin": busy + op_nudge(path(63, 200), 0, 1),
        "edit-offset-plus.bin": busy + op_nudge(path(18, 0), 1, 50),
        "edit-edit-as-position.bin": busy + op_retype(path(64), "Position"),
        "edit-no-slot.bin": busy + op_remove(path(5), 0),
        "edit-slot-string.bin": fresh + op_set(path(5), 0, v_string("5")),
        "edit-slot-array.bin": fresh + op_set(path(5), 0, v_array(3)),
        "edit-event-part-16.bin": busy + op_set(path(0, 1), 3, v_int(16)),
        "edit-event-beat-nan.bin": busy + op_set(path(0, 2), 1, v_double("nan")),
        "edit-event-value-overflow.bin": busy + op_set(path(0, 2), 5, v_double("1e39")),
        "edit-event-parameter-wide.bin": busy + op_set(path(9, 7), 4, v_int(32768)),
        "edit-event-first.bin": busy + op_move(path(9, 9), 0),
        "edit-event-moved.bin": busy + op_reparent(path(9, 9), path(0), 0),
        "edit-event-to-root.bin": busy + op_reparent(path(9, 9), path(), 3),
        "edit-name-9-bytes.bin": busy + op_set(path(1), 1, v_string(b"Gr\xc3\xbc\xc3\x9fe!!")),
        "edit-name-bad-utf8.bin": busy + op_set(path(2), 1, v_string(b"\xff\xfe\xc3")),
        "edit-name-overlong.bin": busy + op_set(path(2), 1, v_string(b"\xc1\x81" * 4)),
        "edit-name-broken.bin": busy + op_set(path(2), 1, v_string(b"\xf9\xf6G")),
        "edit-dirty-broken-text.bin": busy + op_set(path(), 2, v_string(b"\xf9\xf6G")),
        "edit-tempo-lock-text.bin": fresh + op_set(path(7), 3, v_string("1")),
        "edit-name-nan.bin": busy + op_set(path(2), 1, v_double("nan")),
        "edit-name-long.bin": fresh + op_set(path(2), 1, v_long_string(2, True)),
        "edit-name-void.bin": fresh + op_set(path(2), 1, v_void()),
        "edit-selected-string.bin": busy + op_set(path(), 1, v_string("3")),
        "edit-selected-bool.bin": fresh + op_set(path(), 1, v_bool(True)),
        "edit-version-double.bin": fresh + op_set(path(), 0, v_double("1")),
        "edit-extra-property.bin": busy + op_add(path(3), "colour", v_int(3)),
        "edit-extra-song.bin": fresh + op_add_child(path(), "Song", 65),
        "edit-unknown-child.bin": busy + op_add_child(path(9), "Marker", 2),
        "edit-no-songs.bin": busy + op_clear(path(), False, True),
        "edit-song-removed.bin": busy + op_remove_node(path(40)),
        "edit-song-cleared.bin": busy + op_clear(path(27), True, False),
        "edit-edit-first.bin": busy + op_move(path(64), 0),
        "edit-root-retyped.bin": fresh + op_retype(path(), "Song"),
        "edit-patch-count.bin": fresh + op_patch(0x20, b"\x04\xff\xff\xff\x7f"),
        "edit-patch-type.bin": fresh + op_patch(1, b"x"),
    }


if __name__ == "__main__":
    write_corpus(HERE, {**raw_seeds(), **script_seeds()})
