#!/usr/bin/env python3
"""Writes the seed corpus of the state document's fuzz targets (the reader, and
the processor's restore and save).

Raw seeds are small "KIVStudio" documents in JUCE's binary format: old
versions without a pattern store, which need no 4 MB block, and documents
broken one rule (or one count or size) at a time. Script seeds edit a sample
document that the targets build in code (see fuzz/state/DocumentInput.h):
byte 0 is 0 for the current document, 1 for version 3 without a store, 2 for
one holding a legacy block. Its root children are the 14 parts (9..13 with a
"SynthPatch" child), then "PatternMutes", "Songs", "Sequencer" (missing in
the old one) and "EffectState"; its root properties start with version, bpm.
"""
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "state"))
from value_tree import (RawValue, Tree, op_add, op_add_child, op_duplicate, op_move, op_nudge, op_patch,  # noqa: E402
                        op_remove, op_remove_node, op_reparent, op_retype, op_set, path, raw_string,
                        v_binary, v_double, v_int, v_long_string, v_string, write_corpus)

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

PARTS = 14
FIRST_SYNTH = 9
CURRENT, OLD, LEGACY = b"\x00", b"\x01", b"\x02"
MUTES, SONGS, SEQUENCER, EFFECTS = 14, 15, 16, 17
OLD_EFFECTS = 16  # the old document has no "Sequencer"


def part(index, grid=(), extra=(), patch=None):
    props = [("level", 0.25 + index / 20.0), ("pan", -0.5), ("mute", False)] + list(extra)
    props += [("s%d" % step, True) for step in grid]
    children = []
    if patch is not None and index >= FIRST_SYNTH:
        children.append(Tree("SynthPatch", [("version", 1)] + list(patch)))
    return Tree("Part", props, children)


def songs(edit_name="Edit"):
    return Tree("Songs", [("version", 1), ("selected", 2)],
                [Tree("Song", [("slot", s)]) for s in range(64)] + [Tree("Song", [("slot", -1), ("name", edit_name)])])


def effects(version=1, effect_count=3):
    return Tree("EffectState", [("version", version), ("selectedEffect", 2)],
                [Tree("Effect", [("fxType", 4 + e)]) for e in range(effect_count)]
                + [Tree("Route", [("bus", p % 3)]) for p in range(PARTS)])


def document(version=3, parts=PARTS, props=(), children=()):
    return Tree("KIVStudio", [("version", version)] + list(props), [part(p) for p in range(parts)] + list(children))


def old_busy():
    props = [("bpm", 140), ("master", 0.5), ("patternLength", 32), ("midiSynthChannel3", 7),
             ("folder", "/nonexistent/kiv"), ("synthPcmFolder", "")]
    parts = [part(p, grid=range(p % 4, 128, 4), patch=[("mode", 3), ("cutoff", 90), ("masterTuneCents", -12)])
             for p in range(PARTS)]
    mutes = Tree("PatternMutes", [("p%d" % p, (p * 37) % 0x4000) for p in range(0, 256, 5)])
    return Tree("KIVStudio", [("version", 3)] + props, parts + [mutes, songs(), effects()])


def raw_seeds():
    busy = old_busy().encode()
    deep = b"KIVStudio\x00\x00\x01" + b"Part\x00\x00\x01" * 8 + b"Part\x00\x00\x00"
    return {
        "raw-v1-minimal.bin": document(version=1).encode(),
        "raw-v3-busy.bin": busy,
        "raw-v2-grid-only.bin": document(version=2, children=[]).encode(),
        "raw-v4-no-store.bin": document(version=4).encode(),
        "raw-v6.bin": document(version=6).encode(),
        "raw-13-parts.bin": document(parts=13).encode(),
        "raw-part-retyped.bin": Tree("KIVStudio", [], [part(p) for p in range(13)] + [Tree("Prat")]).encode(),
        "raw-store-v2-bad.bin": document(children=[Tree("Sequencer", [("version", 2),
                                                                      ("data", b"KIVSEQ01" + bytes(64))])]).encode(),
        "raw-store-legacy-short.bin": document(children=[Tree("Sequencer", [("version", 1),
                                                                            ("data", b"14QS" + bytes(16))])]).encode(),
        "raw-store-no-data.bin": document(children=[Tree("Sequencer", [("version", 2)])]).encode(),
        "raw-patch-v2.bin": Tree("KIVStudio", [], [part(p, patch=[("version", 2)]) for p in range(PARTS)]).encode(),
        "raw-mutes-too-wide.bin": document(children=[Tree("PatternMutes", [("p3", 0x4000)])]).encode(),
        "raw-effects-v2.bin": document(children=[effects(version=2)]).encode(),
        "raw-effects-short.bin": document(children=[effects(effect_count=2)]).encode(),
        "raw-songs-empty.bin": document(children=[Tree("Songs", [("version", 1)])]).encode(),
        "raw-song-name-overlong.bin": document(children=[songs(raw_string(b"\xc1\x81" * 4))]).encode(),
        "raw-broken-text.bin": Tree("KIVStudio", [("version", 2), ("folder", raw_string(b"/x/\xf9\xf6G")),
                                                  ("synthPcmFolder", raw_string(b"\xc0\x80" * 20))],
                                    [part(p, extra=[("s5", raw_string(b"\xf9\xf6G"))]) for p in range(PARTS)]).encode(),
        "raw-bpm-string.bin": document(props=[("bpm", "fast"), ("master", float("nan"))]).encode(),
        "raw-property-twice.bin": document(props=[("bpm", 90), ("bpm", 999)]).encode(),
        "raw-int-size-9.bin": document(props=[("bpm", RawValue(b"\x09\x01\x01\x00\x00\x00\x00\x00\x00\x00"))]).encode(),
        "raw-array.bin": document(props=[("bpm", RawValue(b"\x03\x07\x01\x00"))]).encode(),
        "raw-huge-properties.bin": b"KIVStudio\x00\x04\xff\xff\xff\x7f",
        "raw-huge-children.bin": b"KIVStudio\x00\x00\x04\xff\xff\xff\x7f",
        "raw-huge-value.bin": b"KIVStudio\x00\x01bpm\x00\x04\xff\xff\xff\x7f\x08",
        "raw-deep.bin": deep,
        "raw-cut.bin": busy[: len(busy) * 2 // 3],
    }


def script_seeds():
    return {
        "edit-none-current.bin": CURRENT,
        "edit-none-old.bin": OLD,
        "edit-none-legacy.bin": LEGACY,
        "edit-bpm-nan.bin": CURRENT + op_set(path(), 1, v_double("nan")),
        "edit-bpm-string.bin": OLD + op_set(path(), 1, v_string("120")),
        "edit-version-6.bin": CURRENT + op_nudge(path(), 0, 1),
        "edit-old-version-4.bin": OLD + op_nudge(path(), 0, 1),
        "edit-part-removed.bin": CURRENT + op_remove_node(path(3)),
        "edit-songs-first.bin": OLD + op_move(path(SONGS), 0),
        "edit-songs-retyped.bin": CURRENT + op_retype(path(SONGS), "Song"),
        "edit-song-tempo.bin": OLD + op_set(path(SONGS, 9), 2, v_double("19.999")),
        "edit-song-under-patch.bin": OLD + op_reparent(path(SONGS), path(FIRST_SYNTH, 0), 0),
        "edit-store-v3.bin": CURRENT + op_set(path(SEQUENCER), 0, v_int(3)),
        "edit-store-no-data.bin": CURRENT + op_remove(path(SEQUENCER), 1),
        "edit-store-data-string.bin": LEGACY + op_set(path(SEQUENCER), 1, v_string("KIVSEQ01")),
        "edit-store-data-short.bin": CURRENT + op_set(path(SEQUENCER), 1, v_binary(b"KIVSEQ01" + bytes(40))),
        "edit-store-labelled-legacy.bin": CURRENT + op_set(path(SEQUENCER), 0, v_int(1)),
        "edit-store-twice.bin": CURRENT + op_duplicate(path(SEQUENCER), 18),
        "edit-store-added-old.bin": OLD + op_add_child(path(), "Sequencer", 18),
        "edit-patch-v2.bin": CURRENT + op_set(path(FIRST_SYNTH, 0), 0, v_int(2)),
        "edit-patch-mode.bin": CURRENT + op_set(path(10, 0), 1, v_int(255)),
        "edit-patch-removed.bin": OLD + op_remove_node(path(11, 0)),
        "edit-patch-on-drum.bin": OLD + op_duplicate(path(12, 0), 0) + op_reparent(path(12, 0), path(2), 0),
        "edit-mutes-wide.bin": CURRENT + op_set(path(MUTES), 5, v_int(0x4000)),
        "edit-mutes-negative.bin": OLD + op_set(path(MUTES), 0, v_int(-1)),
        "edit-effects-v2.bin": CURRENT + op_nudge(path(EFFECTS), 0, 1),
        "edit-effect-removed.bin": CURRENT + op_remove_node(path(EFFECTS, 1)),
        "edit-route-retyped.bin": OLD + op_retype(path(OLD_EFFECTS, 5), "Effect"),
        "edit-folder-long.bin": CURRENT + op_set(path(), 31, v_long_string(6, True)),
        "edit-folder-nan.bin": OLD + op_set(path(), 31, v_double("nan")),
        "edit-part-extra.bin": OLD + op_add(path(4), "colour", v_int(7)),
        "edit-patch-type.bin": OLD + op_patch(0, b"KIVStudiX"),
        "edit-patch-count.bin": OLD + op_patch(10, b"\x04\xff\xff\xff\x7f"),
    }


if __name__ == "__main__":
    write_corpus(HERE, {**raw_seeds(), **script_seeds()})
