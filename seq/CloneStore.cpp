#include "seq/CloneStore.h"

namespace kiv::integration
{

std::unique_ptr<kiv::seq::Store> cloneStore(const kiv::seq::Store& source)
{
    using namespace kiv::seq;
    auto clone = std::make_unique<Store>();
    // A straight copy of both arrays gives the same store as rebuilding it
    // through write, assignSet and select, at a fraction of the cost: every
    // edit publishes a clone.
    clone->copyFrom(source);
    return clone;
}

} // namespace kiv::integration
