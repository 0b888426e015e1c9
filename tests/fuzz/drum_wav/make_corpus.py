#!/usr/bin/env python3
"""Writes the seed corpus of the drum WAV fuzz target: a few valid and broken files."""
import os
import struct

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def chunk(ident, body, size=None):
    size = len(body) if size is None else size
    pad = b"\0" if len(body) % 2 else b""
    return ident + struct.pack("<I", size) + body + pad


def fmt(tag=1, channels=2, rate=44100, bits=16, extra=b""):
    block = channels * bits // 8
    return chunk(b"fmt ", struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits) + extra)


def frames(count):
    return b"".join(struct.pack("<hh", (i * 977) % 65536 - 32768, -((i * 331) % 32768)) for i in range(count))


def riff(*chunks):
    body = b"WAVE" + b"".join(chunks)
    return b"RIFF" + struct.pack("<I", len(body)) + body


FILES = {
    "valid.wav": riff(fmt(), chunk(b"data", frames(64))),
    "valid-22k.wav": riff(fmt(rate=22050), chunk(b"LIST", b"INFOabc"), chunk(b"data", frames(32))),
    "data-before-fmt.wav": riff(chunk(b"data", frames(16)), fmt()),
    "two-data-chunks.wav": riff(fmt(), chunk(b"data", frames(8)), chunk(b"data", frames(4))),
    "odd-chunks.wav": riff(chunk(b"junk", b"xyz"), fmt(), chunk(b"data", frames(8)), chunk(b"tail", b"q")),
    "mono.wav": riff(fmt(channels=1), chunk(b"data", frames(8))),
    "24bit.wav": riff(fmt(bits=24), chunk(b"data", frames(9))),
    "extensible.wav": riff(fmt(tag=0xFFFE, extra=struct.pack("<HHI", 22, 16, 3) + bytes(16)), chunk(b"data", frames(8))),
    "six-byte-data.wav": riff(fmt(), chunk(b"data", b"\1\2\3\4\5\6")),
    "short-fmt.wav": riff(chunk(b"fmt ", b"\1\0\2\0" + bytes(10))),
    "cut-fmt.wav": riff(fmt())[:30],
    "cut-data.wav": riff(fmt(), chunk(b"data", frames(32)))[:100],
    "huge-claim.wav": riff(fmt()) + b"data" + struct.pack("<I", 999999999) + frames(2),
    "oversized.wav": riff(fmt()) + b"LIST" + struct.pack("<I", 0xFFFFFFF0),
    "bad-header.wav": b"RIFX\0\0\0\0WAVEfmt ",
}

if __name__ == "__main__":
    os.makedirs(HERE, exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, name), "wb") as out:
            out.write(data)
