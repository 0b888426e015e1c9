/*
 * Compares two stores through their getters and stops at the first difference, so a failing test
 * names what differs, down to the pattern number.
 */
#pragma once

#include "seq/Store.h"

#include <gtest/gtest.h>

namespace kiv::seq::test
{

// Equal selection, compare flag, set table and every stored and working pattern.
inline ::testing::AssertionResult sameStore(const Store& a, const Store& b)
{
    if (a.current() != b.current())
        return ::testing::AssertionFailure() << "selected " << a.current() << " vs " << b.current();
    if (a.isCompare() != b.isCompare())
        return ::testing::AssertionFailure() << "compare flag differs";
    if (a.sets() != b.sets())
        return ::testing::AssertionFailure() << "set tables differ";
    for (int p = 0; p < kPatterns; ++p)
    {
        if (! (a.storedPattern(p) == b.storedPattern(p)))
            return ::testing::AssertionFailure() << "stored pattern " << p << " differs";
        // Also checked for patterns that are not selected, where a stale working copy would
        // otherwise stay hidden until that pattern is selected.
        if (! (a.editPattern(p) == b.editPattern(p)))
            return ::testing::AssertionFailure() << "working copy " << p << " differs";
    }
    return ::testing::AssertionSuccess();
}

} // namespace kiv::seq::test
