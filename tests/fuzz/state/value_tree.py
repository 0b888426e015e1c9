"""Writes JUCE's binary value-tree format, and the edit scripts of the state
fuzz targets (see ValueTreeEdits.h), for their make_corpus.py generators."""
import struct


def compressed_int(v):
    magnitude = -v if v < 0 else v
    data = b""
    while magnitude > 0:
        data += bytes([magnitude & 0xFF])
        magnitude >>= 8
    return bytes([len(data) | (0x80 if v < 0 else 0)]) + data


class Int64(int):
    pass


def var(v):
    """A property value: its byte count, its type marker, its bytes."""
    if v is None:
        return compressed_int(0)
    if isinstance(v, bool):
        return compressed_int(1) + (b"\x02" if v else b"\x03")
    if isinstance(v, Int64):
        return compressed_int(9) + b"\x06" + struct.pack("<q", v)
    if isinstance(v, int):
        return compressed_int(5) + b"\x01" + struct.pack("<i", v)
    if isinstance(v, float):
        return compressed_int(9) + b"\x04" + struct.pack("<d", v)
    if isinstance(v, str):
        text = v.encode("utf-8")
        return compressed_int(len(text) + 2) + b"\x05" + text + b"\x00"
    if isinstance(v, (bytes, bytearray)):
        return compressed_int(len(v) + 1) + b"\x08" + bytes(v)
    raise TypeError(v)


class Tree:
    def __init__(self, type_, props=None, children=None):
        self.type = type_
        self.props = list(props or [])
        self.children = list(children or [])

    def encode(self):
        out = self.type.encode("utf-8") + b"\x00" + compressed_int(len(self.props))
        for name, value in self.props:
            out += name.encode("utf-8") + b"\x00" + (value if isinstance(value, RawValue) else var(value))
        out += compressed_int(len(self.children))
        for child in self.children:
            out += child if isinstance(child, bytes) else child.encode()
        return out


class RawValue(bytes):
    """A property value written byte for byte, for sizes that do not match."""


def raw_string(data):
    """A string value of these bytes as they are, UTF-8 or not."""
    return RawValue(compressed_int(len(data) + 2) + b"\x05" + data + b"\x00")


# Edit scripts.
OPS = {name: i for i, name in enumerate(
    ["Set", "Nudge", "Remove", "Add", "RemoveNode", "Duplicate", "Move", "Retype", "Reparent", "AddChild", "Clear",
     "Patch"])}

INTS = [-(2 ** 31), -32769, -32768, -25, -24, -3, -2, -1, 0, 1, 2, 3, 8, 9, 13, 14, 15, 16, 17, 24, 25, 63, 64, 65,
        127, 128, 255, 256, 257, 0x3FFF, 0x4000, 32767, 32768, 0xFFFF, 0x10000, 19999, 20000, 2 ** 31 - 1]
DOUBLES = ["0", "-0", "0.5", "-0.5", "-1", "1", "19.999", "20", "120", "300", "300.001", "1e10", "2e9", "2.1e9",
           "-2.1e9", "3.5e38", "1e39", "4.9e-324", "1e-300", "63.5", "255.5", "nan", "inf", "-inf"]


def path(*indices):
    assert len(indices) <= 4
    return bytes([len(indices)]) + b"".join(struct.pack("<H", i) for i in indices)


def name(text):
    data = text.encode("utf-8") if isinstance(text, str) else text
    assert len(data) <= 24
    return bytes([1, len(data)]) + data


def v_int(i):
    return bytes([0, INTS.index(i)]) if i in INTS else bytes([1]) + struct.pack("<i", i)


def v_double(text):
    return bytes([3, DOUBLES.index(text)]) if text in DOUBLES else bytes([4]) + struct.pack("<d", float(text))


def v_int64(i):
    return bytes([2]) + struct.pack("<q", i)


def v_bool(b):
    return bytes([5, 1 if b else 0])


def v_string(data):
    data = data.encode("utf-8") if isinstance(data, str) else data
    assert len(data) <= 16
    return bytes([6, len(data)]) + data


def v_long_string(length_index, two_byte):
    return bytes([7, length_index, 1 if two_byte else 0])


def v_void():
    return bytes([8])


def v_binary(data):
    return bytes([9, len(data)]) + data


def v_array(i):
    return bytes([10, INTS.index(i)])


def op_set(p, prop, value):
    return bytes([OPS["Set"]]) + p + bytes([prop]) + value


def op_nudge(p, prop, delta):
    return bytes([OPS["Nudge"]]) + p + bytes([prop]) + struct.pack("<h", delta)


def op_remove(p, prop):
    return bytes([OPS["Remove"]]) + p + bytes([prop])


def op_add(p, key, value):
    return bytes([OPS["Add"]]) + p + name(key) + value


def op_remove_node(p):
    return bytes([OPS["RemoveNode"]]) + p


def op_duplicate(p, at):
    return bytes([OPS["Duplicate"]]) + p + bytes([at])


def op_move(p, at):
    return bytes([OPS["Move"]]) + p + bytes([at])


def op_retype(p, type_):
    return bytes([OPS["Retype"]]) + p + name(type_)


def op_reparent(p, to, at):
    return bytes([OPS["Reparent"]]) + p + to + bytes([at])


def op_add_child(p, type_, at):
    return bytes([OPS["AddChild"]]) + p + name(type_) + bytes([at])


def op_clear(p, properties, children):
    return bytes([OPS["Clear"]]) + p + bytes([(1 if properties else 0) | (2 if children else 0)])


def op_patch(offset, data):
    assert len(data) <= 255
    return bytes([OPS["Patch"]]) + path() + struct.pack("<I", offset)[:3] + bytes([len(data)]) + data


def write_corpus(folder, files):
    import os
    os.makedirs(folder, exist_ok=True)
    for old in os.listdir(folder):
        os.remove(os.path.join(folder, old))
    for file_name, data in files.items():
        with open(os.path.join(folder, file_name), "wb") as out:
            out.write(data)
