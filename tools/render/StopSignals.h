#pragma once

#include <atomic>

namespace kiv::render
{
// SIGTERM and SIGINT ask the export to stop instead of killing the program at
// once, so that it can remove its unfinished files. The handlers only note the
// signal (lock-free atomics are all a handler may touch).
void catchStopSignals();
// Set once a stop signal arrived; an export's cancel flag may point here.
const std::atomic<bool>& stopRequested();
// Ends the program as the stop signal would have, with its default action, so
// the caller sees the conventional "killed by" status. Returns only when no
// stop signal arrived.
void endByStopSignal();
} // namespace kiv::render
