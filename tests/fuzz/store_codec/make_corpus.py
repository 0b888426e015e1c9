#!/usr/bin/env python3
"""Writes the seed corpus of the pattern store decoder's fuzz target.

Most seeds are patch scripts (see FuzzStoreCodec.cpp): byte 0 picks the version
of a valid block of new patterns (or one record of it), the patches turn it into
a busier valid block or record (or break one field), and the target recomputes
the CRC. A few raw seeds start with the magic and are decoded as they are.
"""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")

RECORD = {1: 14449, 2: 14455, 3: 16503}


def record_at(version, record):
    return 144 + record * RECORD[version]


def steps_at(version, record, part, step):
    step_bytes = 5 if version >= 3 else 4
    first = 17 + (6 if version >= 2 else 0)
    return record_at(version, record) + first + (part * 128 + step) * step_bytes


def slot_at(version, record, slot):
    step_bytes = 5 if version >= 3 else 4
    first = 17 + (6 if version >= 2 else 0)
    return record_at(version, record) + first + 16 * 128 * step_bytes + slot * 260


def patch(offset, data):
    assert len(data) <= 255
    return struct.pack("<I", offset)[:3] + bytes([len(data)]) + data


def shifted(p, delta):
    """The same patch at another offset."""
    offset = int.from_bytes(p[:3], "little") + delta
    return struct.pack("<I", offset)[:3] + p[3:]


def script(control, patches):
    return bytes([control]) + b"".join(patches)


def busy_record(version, record, seed):
    """Patches that fill one record with valid values of every kind."""
    out = []
    base = record_at(version, record)
    settings = struct.pack("<BBBBBdHH", 1 + seed % 8, 12, 2, 50 + seed % 26, 2 + seed % 3,
                           60.0 + seed * 0.5, 0xA5A5 ^ seed, seed * 257 & 0xFFFF)
    if version >= 2:
        settings += bytes([seed % 31]) + bytes((seed * 7 + i * 13) % 128 for i in range(5))
    out.append(patch(base, settings))
    for part in (0, 9, 14):
        steps = b""
        for step in range(0, 24):
            trigger = 1 if step % 3 == 0 else 0
            gate = 25 + (step * 531 + seed) % 12776
            step_bytes = struct.pack("<BBH", trigger, (step * 5 + seed) % 128, gate)
            if version >= 3:
                step_bytes += bytes([1 if part == 9 and step % 3 == 1 else 0])
            steps += step_bytes
        out.append(patch(steps_at(version, record, part, 0), steps))
    for slot, (target, parameter, mode) in enumerate([(18, 7, 2), (9, 40, 1), (0, 127, 0)]):
        values = b"".join(struct.pack("<h", (s * 11 + slot) % 129 - 1) for s in range(100))
        out.append(patch(slot_at(version, record, slot), bytes([1, target, parameter, mode]) + values[:200]))
    return out


def busy(version):
    header = patch(12, struct.pack("<HBB", 42, 1, 0))
    sets = patch(16, bytes((i * 37 + 3) % 256 for i in range(128)))
    return [header, sets] + busy_record(version, 0, 3) + busy_record(version, 255, 200) + busy_record(version, 256, 77)


def seeds():
    files = {}
    for v in (1, 2, 3):
        files[f"default-v{v}.bin"] = script(v, [])
        files[f"busy-v{v}.bin"] = script(v, busy(v))
    # one field out of range (the CRC is still recomputed)
    files["gate-24-v3.bin"] = script(3, [patch(steps_at(3, 5, 9, 0) + 2, struct.pack("<H", 24))])
    files["trigger-and-tie-v3.bin"] = script(3, [patch(steps_at(3, 6, 10, 4), bytes([1, 60, 75, 0, 1]))])
    files["motion-value-minus-2-v1.bin"] = script(1, [patch(slot_at(1, 256, 0), bytes([1, 3, 3, 1]) + struct.pack("<h", -2))])
    files["tempo-nan-v2.bin"] = script(2, [patch(record_at(2, 9) + 5, struct.pack("<d", float("nan")))])
    files["count-255-v2.bin"] = script(2, [patch(10, struct.pack("<H", 255))])
    files["labelled-v2-v3.bin"] = script(3, [patch(8, struct.pack("<H", 2))])
    # a change in range that only the (kept) CRC notices
    # single records, patched at offsets within the record
    for v in (1, 2, 3):
        files[f"record-default-v{v}.bin"] = script(8 | v, [])
        files[f"record-busy-v{v}.bin"] = script(8 | v, [shifted(p, -record_at(v, 0)) for p in busy_record(v, 0, 9)])
    files["record-gate-24-v2.bin"] = script(8 | 2, [patch(steps_at(2, 0, 9, 0) + 2 - record_at(2, 0), struct.pack("<H", 24))])
    files["record-tie-2-v3.bin"] = script(8 | 3, [patch(steps_at(3, 0, 3, 3) + 4 - record_at(3, 0), bytes([2]))])
    files["stale-crc-v3.bin"] = script(3 | 4, [patch(steps_at(3, 40, 9, 3) + 1, bytes([99]))])
    # raw bytes, decoded as they are
    header = b"KIVSEQ01" + struct.pack("<HHHBB", 3, 256, 0, 0, 0)
    files["raw-magic.bin"] = b"KIVSEQ01"
    files["raw-header.bin"] = header
    files["raw-header-and-sets.bin"] = header + bytes(i % 16 for i in range(128))
    return files


if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in seeds().items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
