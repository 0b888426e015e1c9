#pragma once

#include <atomic>

// Counts heap allocations and mutex locks made by the current thread while a
// guard is alive, so a test can show that audio processing does neither.
namespace kiv::test
{
struct RealtimeCounts
{
    long allocations = 0;
    long locks = 0;
};

class RealtimeGuard
{
public:
    RealtimeGuard();
    ~RealtimeGuard();
    RealtimeCounts counts() const;
};
} // namespace kiv::test
