/*
 * Turns SIGTERM and SIGINT into a flag that running work can poll, and later into the real end of
 * the process. The handler stores the signal's number, and endByStopSignal() raises that number
 * again after cleanup.
 */
#include "tools/render/StopSignals.h"

#include <csignal>

namespace kiv::render
{
namespace
{
std::atomic<bool> stopSignalSeen { false };
std::atomic<int> stopSignalNumber { 0 };
static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

extern "C" void noteStopSignal(int signal)
{
    // The number goes first, so whoever sees the flag set also finds a nonzero number.
    stopSignalNumber.store(signal);
    stopSignalSeen.store(true);
}
} // namespace

void catchStopSignals()
{
    struct sigaction action
    {
    };
    action.sa_handler = &noteStopSignal;
    sigemptyset(&action.sa_mask);
    // Interrupted system calls that support it resume instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGINT, &action, nullptr);
}

const std::atomic<bool>& stopRequested() { return stopSignalSeen; }

void endByStopSignal()
{
    const int signal = stopSignalNumber.load();
    if (signal == 0)
        return;
    struct sigaction action
    {
    };
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    // Without the default action restored, raise() would only run noteStopSignal again.
    sigaction(signal, &action, nullptr);
    std::raise(signal);
}
} // namespace kiv::render
