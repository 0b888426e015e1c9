#pragma once

#include "seq/Pattern.h"

#include <array>
#include <cstdint>
#include <memory>

namespace kiv::seq
{

constexpr int kPatterns = 256;
constexpr int kSets = 8;
constexpr int kSetSlots = 16;

// Pattern memory: committed patterns, a working copy of each that edits go to,
// the pattern-set table, the selected pattern and the compare switch.
// Each slot points at an immutable-once-shared pattern: copies of a store (see
// cloneStore) share every pattern, and a write to a shared pattern copies that
// one pattern first. So a copy costs 512 pointers instead of about 10 MB, and
// the copy that the audio thread reads is never written. Copies are explicit.
class Store
{
public:
    using SetTable = std::array<std::array<std::uint8_t, kSetSlots>, kSets>;

    Store();
    ~Store();
    Store(const Store&) = delete;
    Store& operator=(const Store&) = delete;

    // stored[p] for the selected pattern in compare mode, else edit[p].
    // Out-of-range p yields an empty default pattern.
    const Pattern& patternForPlay(int p) const;

    const Pattern& storedPattern(int p) const; // empty default pattern when p is out of range
    const Pattern& editPattern(int p) const; // likewise
    // Working copy of the selected pattern, made private to this store first.
    // The reference stays valid until the store is copied or the selection
    // changes.
    Pattern& editPattern();
    int current() const { return current_; }
    bool isCompare() const { return compare_; }
    const SetTable& sets() const { return sets_; }

    // Mutators refuse (false, nothing changed) while compare is on, except
    // compare and assignSet.
    bool select(int p);
    bool write(int p);
    bool compare(bool on);
    bool copyPattern(int from, int to);
    bool copyPart(int sourcePattern, int sourcePart, int destinationPart);
    bool assignSet(int set, int slot, int p);
    int setSlot(int set, int slot) const;
    bool selectSet(int set, int slot);
    void swap(Store& other) noexcept;

    // Makes this store equal to another: both pattern arrays (shared, not
    // copied), the set table, the selection and the compare flag. Allocates
    // nothing.
    void copyFrom(const Store& other) noexcept;

private:
    using Slot = std::shared_ptr<Pattern>;
    using Slots = std::array<Slot, kPatterns>;

    static Pattern& own(Slot& slot);

    Slots stored_;
    Slots edit_;
    SetTable sets_ {};
    std::int32_t current_ = 0;
    bool compare_ = false;
};

} // namespace kiv::seq
