// Feeds the song bank's tree reader and checks what it leaves in the bank.
//
// Input that starts with "Songs" is a tree in JUCE's binary format, scanned
// and parsed as the state document's reader does, then read into the bank.
// Any other input is an edit script (see fuzz/state/ValueTreeEdits.h) for a
// valid tree: byte 0 bit 0 picks a fresh bank's tree instead of a busy one,
// and the rest edits it. A script with byte patches has its tree written out,
// patched and parsed again; without, the edited tree is read directly.
//
// A refused tree must leave the bank exactly as it was; an accepted one must
// give a valid bank that is written and read back unchanged.
#include "state/SongBankTree.h"
#include "state/ValueTreeScan.h"

#include "fuzz/state/BankChecks.h"
#include "fuzz/state/StateSamples.h"
#include "fuzz/state/ValueTreeEdits.h"

#include <cstdint>
#include <cstring>

namespace
{
using namespace kiv;
using fuzz::require;

struct Target
{
    const song::Bank reference = fuzz::otherBank();
    song::Bank bank = reference;
};

void checkRead(const juce::ValueTree& tree)
{
    static Target t;
    if (! song::fromValueTree(tree, t.bank))
    {
        require(fuzz::sameBank(t.bank, t.reference));
        return;
    }
    fuzz::requireValidBank(t.bank);
    const auto written = song::toValueTree(t.bank);
    song::Bank again = t.reference;
    require(song::fromValueTree(written, again) && fuzz::sameBank(again, t.bank));
    require(fuzz::bytesOf(song::toValueTree(again)) == fuzz::bytesOf(written));
    t.bank = t.reference;
}

void checkBytes(const void* data, std::size_t size)
{
    // The document's reader scans before JUCE parses (JUCE trusts the counts).
    if (state::isWellFormedValueTree(data, size, 8))
        checkRead(juce::ValueTree::readFromData(data, size));
}

struct Base
{
    juce::ValueTree tree;
    fuzz::TreeEditor editor;

    explicit Base(const song::Bank& bank) : tree(song::toValueTree(bank)), editor(fuzz::namesIn(tree))
    {
        song::Bank read;
        require(song::fromValueTree(tree, read) && fuzz::sameBank(read, bank));
    }
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size >= 5 && std::memcmp(data, "Songs", 5) == 0)
    {
        checkBytes(data, size);
        return 0;
    }
    if (size == 0)
        return 0;

    static const Base busy(fuzz::busyBank());
    static const Base fresh(song::Bank {});
    const Base& base = (data[0] & 1) != 0 ? fresh : busy;
    auto tree = base.tree.createCopy();
    fuzz::ByteReader script(data + 1, size - 1);
    const auto patches = base.editor.apply(tree, script);
    if (patches.empty())
    {
        checkRead(tree);
        return 0;
    }
    auto bytes = fuzz::bytesOf(tree);
    fuzz::applyPatches(bytes, patches);
    checkBytes(bytes.getData(), bytes.getSize());
    return 0;
}
