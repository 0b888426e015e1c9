#pragma once

// Structure-aware edits of a value tree, read from a fuzzer's bytes: each edit
// picks a node by a path of child indices and changes, removes, duplicates,
// moves or retypes one of its properties or the node itself. Byte patches of
// the serialised tree are collected for the caller to apply after writing it.
//
// Script, one edit after another until the bytes run out (reads past the end
// give zeros):
//   op (1 byte, modulo the number of edits), then a path: depth (1 byte,
//   modulo 5) and that many child indices (2 bytes each, little-endian, modulo
//   the children there; all are read even when the walk ends early), then
//     Set, Nudge, Remove:  property index (1 byte, modulo the properties);
//                          Set: a value; Nudge: a delta (2 bytes, signed)
//     Add:                 a name, a value
//     RemoveNode:          -
//     Duplicate, Move:     new index among the siblings (1 byte)
//     Retype:              a name
//     Reparent:            a second path, the index under it (1 byte)
//     AddChild:            a name, the index (1 byte)
//     Clear:               1 byte: bit 0 the properties, bit 1 the children
//     Patch:               offset (3 bytes, little-endian), length (1 byte),
//                          that many bytes
//   a name: 1 byte, odd: a string (1 byte length, modulo 25, then the bytes);
//           even: 2 bytes indexing the names met in the base tree
//   a value: kind (1 byte, see valueFrom) and its payload
#include <juce_data_structures/juce_data_structures.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <set>
#include <vector>

namespace kiv::fuzz
{
class ByteReader
{
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : at_(data), end_(data + size) { }

    bool done() const { return at_ >= end_; }

    std::uint8_t u8() { return done() ? 0 : *at_++; }

    std::uint64_t le(int bytes)
    {
        std::uint64_t v = 0;
        for (int i = 0; i < bytes; ++i)
            v |= static_cast<std::uint64_t>(u8()) << (8 * i);
        return v;
    }

    // Up to `length` bytes, fewer when the script ends first.
    std::vector<std::uint8_t> bytes(std::size_t length)
    {
        length = std::min(length, static_cast<std::size_t>(end_ - std::min(at_, end_)));
        std::vector<std::uint8_t> out(at_, at_ + length);
        at_ += length;
        return out;
    }

    // The bytes taken as UTF-8 as they are, valid or not.
    juce::String text(std::size_t maxLength)
    {
        const auto raw = bytes(u8() % (maxLength + 1));
        return juce::String::fromUTF8(reinterpret_cast<const char*>(raw.data()), static_cast<int>(raw.size()));
    }

private:
    const std::uint8_t* at_;
    const std::uint8_t* end_;
};

struct BytePatch
{
    std::size_t offset = 0;
    std::vector<std::uint8_t> bytes;
};

// Writes the patches over `bytes`, each offset taken modulo the size.
inline void applyPatches(juce::MemoryBlock& bytes, const std::vector<BytePatch>& patches)
{
    if (bytes.getSize() == 0)
        return;
    auto* data = static_cast<std::uint8_t*>(bytes.getData());
    for (const auto& p : patches)
    {
        const std::size_t offset = p.offset % bytes.getSize();
        const std::size_t length = std::min(p.bytes.size(), bytes.getSize() - offset);
        if (length > 0)
            std::memcpy(data + offset, p.bytes.data(), length);
    }
}

inline juce::MemoryBlock bytesOf(const juce::ValueTree& tree)
{
    juce::MemoryBlock block;
    juce::MemoryOutputStream out(block, false);
    tree.writeToStream(out);
    return block;
}

// Every type and property name met in a tree, sorted, so a script indexes
// them the same way on every run.
inline std::vector<juce::Identifier> namesIn(const juce::ValueTree& tree)
{
    std::set<juce::String> names;
    std::vector<juce::ValueTree> open { tree };
    while (! open.empty())
    {
        const auto node = open.back();
        open.pop_back();
        names.insert(node.getType().toString());
        for (int i = 0; i < node.getNumProperties(); ++i)
            names.insert(node.getPropertyName(i).toString());
        for (const auto& child : node)
            open.push_back(child);
    }
    return { names.begin(), names.end() };
}

// Values at and around the edges the state's readers check.
inline juce::var valueFrom(ByteReader& in)
{
    static const int ints[] = { std::numeric_limits<int>::min(),
                                -32769,
                                -32768,
                                -25,
                                -24,
                                -3,
                                -2,
                                -1,
                                0,
                                1,
                                2,
                                3,
                                8,
                                9,
                                13,
                                14,
                                15,
                                16,
                                17,
                                24,
                                25,
                                63,
                                64,
                                65,
                                127,
                                128,
                                255,
                                256,
                                257,
                                0x3fff,
                                0x4000,
                                32767,
                                32768,
                                0xffff,
                                0x10000,
                                19999,
                                20000,
                                std::numeric_limits<int>::max() };
    static const double doubles[] = { 0.0,
                                      -0.0,
                                      0.5,
                                      -0.5,
                                      -1.0,
                                      1.0,
                                      19.999,
                                      20.0,
                                      120.0,
                                      300.0,
                                      300.001,
                                      1.0e10,
                                      2.0e9,
                                      2.1e9,
                                      -2.1e9,
                                      3.5e38,
                                      1.0e39,
                                      4.9e-324,
                                      1.0e-300,
                                      63.5,
                                      255.5,
                                      std::numeric_limits<double>::quiet_NaN(),
                                      std::numeric_limits<double>::infinity(),
                                      -std::numeric_limits<double>::infinity() };
    switch (in.u8() % 12)
    {
        case 0: return ints[in.u8() % std::size(ints)];
        case 1: return static_cast<int>(static_cast<std::uint32_t>(in.le(4)));
        case 2: return static_cast<juce::int64>(in.le(8));
        case 3: return doubles[in.u8() % std::size(doubles)];
        case 4:
        {
            const std::uint64_t bits = in.le(8);
            double d = 0.0;
            std::memcpy(&d, &bits, sizeof d);
            return d;
        }
        case 5: return (in.u8() & 1) != 0;
        case 6: return in.text(16);
        case 7:
        {
            static const int lengths[] = { 7, 8, 9, 64, 255, 256, 4096 };
            const int length = lengths[in.u8() % std::size(lengths)];
            const juce::String unit = (in.u8() & 1) != 0 ? juce::String::fromUTF8("\xc3\xbc") : juce::String("a");
            return unit.paddedRight(unit[0], length);
        }
        case 8: return {};
        case 9:
        {
            const auto raw = in.bytes(in.u8());
            return juce::MemoryBlock(raw.data(), raw.size());
        }
        case 10:
        {
            juce::var array;
            array.append(ints[in.u8() % std::size(ints)]);
            return array;
        }
        default:
        {
            // Near an edge, wrapping rather than overflowing at the ends of int.
            const int edge = ints[in.u8() % std::size(ints)];
            const int delta = static_cast<std::int8_t>(in.u8());
            return static_cast<int>(static_cast<std::uint32_t>(edge) + static_cast<std::uint32_t>(delta));
        }
    }
}

class TreeEditor
{
public:
    enum Op
    {
        Set,
        Nudge,
        Remove,
        Add,
        RemoveNode,
        Duplicate,
        Move,
        Retype,
        Reparent,
        AddChild,
        Clear,
        Patch,
        OpCount
    };

    explicit TreeEditor(std::vector<juce::Identifier> names) : names_(std::move(names)) { }

    // Applies the script to `root` (which may be replaced when it is retyped)
    // and returns the byte patches it asked for.
    std::vector<BytePatch> apply(juce::ValueTree& root, ByteReader& in, int maxEdits = 64) const
    {
        std::vector<BytePatch> patches;
        for (int e = 0; e < maxEdits && ! in.done(); ++e)
            edit(root, in, patches);
        return patches;
    }

private:
    static juce::ValueTree nodeAt(const juce::ValueTree& root, ByteReader& in)
    {
        const int depth = in.u8() % 5;
        std::uint64_t indices[4] {};
        for (int d = 0; d < depth; ++d)
            indices[d] = in.le(2);
        auto node = root;
        for (int d = 0; d < depth && node.getNumChildren() > 0; ++d)
            node = node.getChild(static_cast<int>(indices[d] % static_cast<std::uint64_t>(node.getNumChildren())));
        return node;
    }

    juce::Identifier nameFrom(ByteReader& in) const
    {
        if ((in.u8() & 1) != 0)
        {
            const auto text = in.text(24);
            return text.isEmpty() ? juce::Identifier("x") : juce::Identifier(text);
        }
        return names_[static_cast<std::size_t>(in.le(2) % names_.size())];
    }

    static juce::Identifier propertyOf(const juce::ValueTree& node, ByteReader& in)
    {
        const int index = in.u8();
        if (node.getNumProperties() == 0)
            return {};
        return node.getPropertyName(index % node.getNumProperties());
    }

    static juce::var nudged(const juce::var& v, int delta)
    {
        if (v.isInt())
            return static_cast<int>(static_cast<std::uint32_t>(static_cast<int>(v))
                                    + static_cast<std::uint32_t>(delta));
        if (v.isInt64())
            return static_cast<juce::int64>(static_cast<std::uint64_t>(static_cast<juce::int64>(v))
                                            + static_cast<std::uint64_t>(static_cast<juce::int64>(delta)));
        if (v.isDouble())
            return static_cast<double>(v) + delta / 64.0;
        if (v.isBool())
            return ! static_cast<bool>(v);
        return v;
    }

    // Replaces a property without comparing old and new value: JUCE compares
    // two empty binary values with memcmp on null pointers.
    static void replace(juce::ValueTree& node, const juce::Identifier& name, const juce::var& value)
    {
        node.removeProperty(name, nullptr);
        node.setProperty(name, value, nullptr);
    }

    void edit(juce::ValueTree& root, ByteReader& in, std::vector<BytePatch>& patches) const
    {
        const int op = in.u8() % OpCount;
        auto node = nodeAt(root, in);
        auto parent = node.getParent();
        const int index = parent.isValid() ? parent.indexOf(node) : 0;
        switch (op)
        {
            case Set:
            {
                const auto name = propertyOf(node, in);
                const auto value = valueFrom(in);
                if (name.isValid())
                    replace(node, name, value);
                break;
            }
            case Nudge:
            {
                const auto name = propertyOf(node, in);
                const int delta = static_cast<std::int16_t>(in.le(2));
                if (name.isValid())
                    replace(node, name, nudged(node[name], delta));
                break;
            }
            case Remove:
                if (const auto name = propertyOf(node, in); name.isValid())
                    node.removeProperty(name, nullptr);
                break;
            case Add:
            {
                const auto name = nameFrom(in);
                replace(node, name, valueFrom(in));
                break;
            }
            case RemoveNode:
                if (parent.isValid())
                    parent.removeChild(node, nullptr);
                break;
            case Duplicate:
            {
                const int at = in.u8();
                if (parent.isValid())
                    parent.addChild(node.createCopy(), at % (parent.getNumChildren() + 1), nullptr);
                break;
            }
            case Move:
            {
                const int at = in.u8();
                if (parent.isValid())
                    parent.moveChild(index, at % parent.getNumChildren(), nullptr);
                break;
            }
            case Retype:
            {
                juce::ValueTree retyped(nameFrom(in));
                retyped.copyPropertiesAndChildrenFrom(node, nullptr);
                if (parent.isValid())
                {
                    parent.removeChild(index, nullptr);
                    parent.addChild(retyped, index, nullptr);
                }
                else
                    root = retyped;
                break;
            }
            case Reparent:
            {
                auto to = nodeAt(root, in);
                const int at = in.u8();
                if (parent.isValid() && to != node && ! to.isAChildOf(node))
                {
                    parent.removeChild(node, nullptr);
                    to.addChild(node, at % (to.getNumChildren() + 1), nullptr);
                }
                break;
            }
            case AddChild:
            {
                const auto type = nameFrom(in);
                const int at = in.u8();
                node.addChild(juce::ValueTree(type), at % (node.getNumChildren() + 1), nullptr);
                break;
            }
            case Clear:
            {
                const int what = in.u8();
                if ((what & 1) != 0)
                    node.removeAllProperties(nullptr);
                if ((what & 2) != 0)
                    node.removeAllChildren(nullptr);
                break;
            }
            case Patch:
            {
                BytePatch p;
                p.offset = static_cast<std::size_t>(in.le(3));
                p.bytes = in.bytes(in.u8());
                patches.push_back(std::move(p));
                break;
            }
            default: break;
        }
    }

    std::vector<juce::Identifier> names_;
};
} // namespace kiv::fuzz
