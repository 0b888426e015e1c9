#include "seq/CloneStore.h"

namespace kiv::integration
{

std::unique_ptr<kiv::seq::Store> cloneStore(const kiv::seq::Store& source)
{
    using namespace kiv::seq;
    auto clone = std::make_unique<Store>();

    // Built through the store's own operations, so the clone keeps its
    // invariant (every working copy but the selected one equals its stored one).
    for (int p = 0; p < kPatterns; ++p)
    {
        clone->editPattern() = source.storedPattern(p);
        clone->write(p);
    }
    for (int set = 0; set < kSets; ++set)
        for (int slot = 0; slot < kSetSlots; ++slot)
            clone->assignSet(set, slot, source.setSlot(set, slot));

    clone->select(source.current());
    clone->editPattern() = source.editPattern(source.current());
    clone->compare(source.isCompare());
    return clone;
}

} // namespace kiv::integration
