#!/usr/bin/env python3
"""Writes the seed corpus of the legacy store reader's fuzz target.

Most seeds are patch scripts (see FuzzLegacyStore.cpp) that turn a valid legacy
block of new patterns (or one record of it) into a busier valid block or record,
or break one field. A few raw
seeds start with the magic and are read as they are.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

RECORD = 14477


def record_at(record):
    return 137 + record * RECORD


def step_at(record, part, step):
    return record_at(record) + 45 + (part * 128 + step) * 4


def slot_at(record, slot):
    return record_at(record) + 45 + 8192 + slot * 260


def patch(offset, data):
    assert len(data) <= 255
    return struct.pack("<I", offset)[:3] + bytes([len(data)]) + data


def script(patches, control=0):
    return bytes([control]) + b"".join(patches)


def shifted(p, delta):
    """The same patch at another offset."""
    offset = int.from_bytes(p[:3], "little") + delta
    return struct.pack("<I", offset)[:3] + p[3:]


def busy_record(record, seed):
    out = []
    settings = struct.pack("<BBBBBd", 1 + seed % 8, 12, 2, 50 + seed % 26, 2 + seed % 3, 60.0 + seed * 0.5)
    settings += bytes((seed + i) % 3 for i in range(16))  # swing parts, any nonzero is on
    settings += bytes(7 if (seed + i) % 5 == 0 else 0 for i in range(16))  # roll parts
    out.append(patch(record_at(record), settings))
    for part in (0, 9, 14):
        steps = b"".join(struct.pack("<BBh", 5 if step % 3 == 0 else 0, (step * 5 + seed) % 128,
                                     25 + (step * 531 + seed) % 12776) for step in range(40))
        out.append(patch(step_at(record, part, 0), steps))
    for slot, (target, parameter, mode) in enumerate([(18, 7, 2), (9, 40, 1), (0, 127, 0)]):
        values = b"".join(struct.pack("<h", (s * 11 + slot) % 129 - 1) for s in range(100))
        out.append(patch(slot_at(record, slot), bytes([3, target, parameter, mode]) + values))
    return out


def busy():
    header = patch(4, struct.pack("<iB", 42, 1))
    sets = patch(9, bytes((i * 37 + 3) % 256 for i in range(128)))
    return [header, sets] + busy_record(0, 3) + busy_record(255, 200) + busy_record(256, 77)


def seeds():
    files = {
        "default.bin": script([]),
        "busy.bin": script(busy()),
        "gate-24.bin": script([patch(step_at(5, 9, 0) + 2, struct.pack("<h", 24))]),
        "note-128.bin": script([patch(step_at(6, 10, 4) + 1, bytes([128]))]),
        "motion-value-minus-2.bin": script([patch(slot_at(256, 0), bytes([1, 3, 3, 1]) + struct.pack("<h", -2))]),
        "motion-parameter-128.bin": script([patch(slot_at(7, 2), bytes([1, 3, 128, 1]))]),
        "tempo-nan.bin": script([patch(record_at(9) + 5, struct.pack("<d", float("nan")))]),
        "selected-256.bin": script([patch(4, struct.pack("<i", 256))]),
        "record-default.bin": script([], 8),
        "record-busy.bin": script([shifted(p, -record_at(0)) for p in busy_record(0, 9)], 8),
        "record-mode-3.bin": script([patch(slot_at(0, 4) + 3 - record_at(0), bytes([3]))], 8),
        "raw-magic.bin": struct.pack("<I", 0x53513431),
        "raw-header.bin": struct.pack("<IiB", 0x53513431, 3, 1) + bytes(i % 16 for i in range(128)),
    }
    return files


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
