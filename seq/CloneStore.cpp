#include "seq/CloneStore.h"

namespace kiv::seq
{

std::unique_ptr<Store> cloneStore(const Store& source)
{
    auto clone = std::make_unique<Store>();
    // Every edit publishes a clone, so it shares the 512 patterns instead of
    // copying about 10 MB.
    clone->copyFrom(source);
    return clone;
}

} // namespace kiv::seq
