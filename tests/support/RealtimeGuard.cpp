/*
 * Counts heap allocations and mutex locks by replacing the global operator new and delete and
 * wrapping pthread_mutex_lock. The hooks stay active for the whole program and pass each call on
 * to malloc, free or the real lock. They count only between a guard's constructor and destructor,
 * on the thread that made it.
 */
#include "support/RealtimeGuard.h"

#include <cstdlib>
#include <new>
#include <pthread.h>

namespace
{
// Thread-local, so a guard must be created, read and destroyed on the thread it measures.
thread_local bool watching = false;
thread_local long allocationCount = 0;
thread_local long lockCount = 0;

void* allocate(std::size_t size)
{
    if (watching)
        ++allocationCount;
    // malloc(0) may return null, which would look like a failure here.
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
    if (watching)
        ++allocationCount;
    return std::malloc(size == 0 ? 1 : size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

// The test binary links with --wrap=pthread_mutex_lock, so every lock taken by
// our code and JUCE's comes through here.
extern "C" int __real_pthread_mutex_lock(pthread_mutex_t* mutex);
extern "C" int __wrap_pthread_mutex_lock(pthread_mutex_t* mutex)
{
    if (watching)
        ++lockCount;
    return __real_pthread_mutex_lock(mutex);
}

namespace kiv::test
{
RealtimeGuard::RealtimeGuard()
{
    // Guards share these counters, so a nested one would reset the outer guard's counts.
    allocationCount = 0;
    lockCount = 0;
    watching = true;
}

RealtimeGuard::~RealtimeGuard() { watching = false; }

RealtimeCounts RealtimeGuard::counts() const { return { allocationCount, lockCount }; }
} // namespace kiv::test
