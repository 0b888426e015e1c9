#pragma once

#include "seq/Store.h"

#include <memory>

namespace kiv::seq
{

// A new store equal to the given one: stored patterns, working copy of the
// selected pattern, set table, selection and compare flag. The patterns are
// shared with the source, not copied; whichever side writes one later copies
// that pattern first.
std::unique_ptr<Store> cloneStore(const Store& source);

} // namespace kiv::seq
