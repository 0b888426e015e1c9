#pragma once

#include "seq/Store.h"

#include <memory>

namespace kiv::integration
{

// A new store equal to the given one: stored patterns, working copy of the
// selected pattern, set table, selection and compare flag.
std::unique_ptr<kiv::seq::Store> cloneStore(const kiv::seq::Store& source);

} // namespace kiv::integration
