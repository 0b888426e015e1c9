#include "seq/Store.h"

#include <atomic>
#include <utility>

namespace kiv::seq
{

namespace
{

bool validPattern(int p) { return p >= 0 && p < kPatterns; }
bool validSetSlot(int set, int slot) { return set >= 0 && set < kSets && slot >= 0 && slot < kSetSlots; }

// Read in place of a pattern number that is out of range, so that a bad number
// from a song or a message plays silence instead of reading past the arrays.
const Pattern kEmptyPattern {};

bool compatibleParts(int a, int b)
{
    if (isDrumPart(a) && isDrumPart(b))
        return true;
    if (isSynthPart(a) && isSynthPart(b))
        return true;
    return a == b && (a == kDrumAccentPart || a == kSynthAccentPart);
}

} // namespace

Store::Store()
{
    // Every slot starts out sharing one empty pattern.
    const auto blank = std::make_shared<Pattern>();
    stored_.fill(blank);
    edit_.fill(blank);
    for (auto& set : sets_)
        for (int k = 0; k < kSetSlots; ++k)
            set[std::size_t(k)] = std::uint8_t(k);
}

Store::~Store() = default;

const Pattern& Store::patternForPlay(int p) const
{
    if (! validPattern(p))
        return kEmptyPattern;
    return (compare_ && p == current_) ? *stored_[std::size_t(p)] : *edit_[std::size_t(p)];
}

const Pattern& Store::storedPattern(int p) const { return validPattern(p) ? *stored_[std::size_t(p)] : kEmptyPattern; }

const Pattern& Store::editPattern(int p) const { return validPattern(p) ? *edit_[std::size_t(p)] : kEmptyPattern; }

Pattern& Store::editPattern() { return own(edit_[std::size_t(current_)]); }

Pattern& Store::own(Slot& slot)
{
    // A pattern that another slot or store also holds may be read by another
    // thread (the audio thread plays a published copy), so it is never written:
    // the slot gets a private copy first. The fence pairs with the release of
    // the last other owner letting go, making its reads happen before our writes.
    if (slot.use_count() == 1)
    {
        std::atomic_thread_fence(std::memory_order_acquire);
        return *slot;
    }
    slot = std::make_shared<Pattern>(*slot);
    return *slot;
}

bool Store::select(int p)
{
    if (compare_ || ! validPattern(p))
        return false;
    edit_[std::size_t(current_)] = stored_[std::size_t(current_)];
    current_ = p;
    edit_[std::size_t(p)] = stored_[std::size_t(p)];
    return true;
}

bool Store::write(int p)
{
    if (compare_ || ! validPattern(p))
        return false;
    stored_[std::size_t(p)] = edit_[std::size_t(current_)];
    if (p != current_)
        edit_[std::size_t(current_)] = stored_[std::size_t(current_)];
    current_ = p;
    edit_[std::size_t(p)] = stored_[std::size_t(p)];
    return true;
}

bool Store::compare(bool on)
{
    compare_ = on;
    return true;
}

bool Store::copyPattern(int from, int to)
{
    if (compare_ || ! validPattern(from) || ! validPattern(to))
        return false;
    stored_[std::size_t(to)] = stored_[std::size_t(from)];
    edit_[std::size_t(to)] = stored_[std::size_t(to)];
    return true;
}

bool Store::copyPart(int sourcePattern, int sourcePart, int destinationPart)
{
    if (compare_ || ! validPattern(sourcePattern))
        return false;
    if (sourcePart < 0 || sourcePart >= kTracks || destinationPart < 0 || destinationPart >= kTracks)
        return false;

    if (! compatibleParts(sourcePart, destinationPart))
    {
        // Only the rhythm carries over between different kinds of part. The
        // destination is made private first; the source may be that very
        // pattern, so it is looked up afterwards.
        Pattern& destination = own(edit_[std::size_t(current_)]);
        const Pattern& source = sourcePattern == current_ ? destination : *stored_[std::size_t(sourcePattern)];
        const auto& sourceSteps = source.steps[std::size_t(sourcePart)];
        auto& destSteps = destination.steps[std::size_t(destinationPart)];
        for (int s = 0; s < kMaxSteps; ++s)
        {
            destSteps[std::size_t(s)].trigger = sourceSteps[std::size_t(s)].trigger;
            destSteps[std::size_t(s)].tie = 0;
        }
        return true;
    }

    // Built aside: source and destination may be the same pattern (and even
    // the same part), so the source must stay intact until the end.
    const Pattern& source =
        sourcePattern == current_ ? *edit_[std::size_t(current_)] : *stored_[std::size_t(sourcePattern)];
    const auto& sourceSteps = source.steps[std::size_t(sourcePart)];
    auto built = std::make_shared<Pattern>(*edit_[std::size_t(current_)]);
    Pattern& result = *built;
    result.steps[std::size_t(destinationPart)] = sourceSteps;
    result.swingParts[std::size_t(destinationPart)] = source.swingParts[std::size_t(sourcePart)];
    result.rollParts[std::size_t(destinationPart)] = source.rollParts[std::size_t(sourcePart)];

    const auto oldMotions = result.motions;
    result.clearMotions(destinationPart);

    int needed = 0;
    int freeSlots = 0;
    for (const MotionSlot& m : source.motions)
        if (m.used == 1 && m.target == sourcePart)
            ++needed;
    for (const MotionSlot& m : result.motions)
        if (m.used == 0)
            ++freeSlots;

    if (needed > freeSlots)
    {
        result.motions = oldMotions; // keep the part's old motion rather than a partial copy
    }
    else
    {
        std::size_t next = 0;
        for (const MotionSlot& m : source.motions)
        {
            if (m.used != 1 || m.target != sourcePart)
                continue;
            while (result.motions[next].used != 0)
                ++next;
            result.motions[next] = m;
            result.motions[next].target = std::uint8_t(destinationPart);
        }
    }

    edit_[std::size_t(current_)] = std::move(built);
    return true;
}

bool Store::assignSet(int set, int slot, int p)
{
    if (! validSetSlot(set, slot) || ! validPattern(p))
        return false;
    sets_[std::size_t(set)][std::size_t(slot)] = std::uint8_t(p);
    return true;
}

int Store::setSlot(int set, int slot) const
{
    if (! validSetSlot(set, slot))
        return -1;
    return sets_[std::size_t(set)][std::size_t(slot)];
}

bool Store::selectSet(int set, int slot)
{
    if (compare_ || ! validSetSlot(set, slot))
        return false;
    return select(sets_[std::size_t(set)][std::size_t(slot)]);
}

void Store::copyFrom(const Store& other) noexcept
{
    if (&other == this)
        return;
    stored_ = other.stored_;
    edit_ = other.edit_;
    sets_ = other.sets_;
    current_ = other.current_;
    compare_ = other.compare_;
}

void Store::swap(Store& other) noexcept
{
    std::swap(stored_, other.stored_);
    std::swap(edit_, other.edit_);
    std::swap(sets_, other.sets_);
    std::swap(current_, other.current_);
    std::swap(compare_, other.compare_);
}

} // namespace kiv::seq
