#pragma once

#include <juce_events/juce_events.h>

// JUCE delivers button clicks, text changes and async callbacks as posted
// messages; tests on the message thread hand out whatever is queued
// themselves instead of running a dispatch loop for a while.
namespace juce
{
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace kiv::test
{
// Dispatches queued messages until none is left (at most `limit`).
inline void pumpMessages(int limit = 1000)
{
    for (int i = 0; i < limit && juce::dispatchNextMessageOnSystemQueue(true); ++i)
    {
    }
}
} // namespace kiv::test
