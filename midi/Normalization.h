#pragma once

#include "midi/Event.h"

namespace kiv::midi
{
// A copy of the event with a Parameter event's data2 clamped to 0..16383 and converted for
// parameters that have fewer than 128 steps; other events pass unchanged.
Event normalizedForProcessor(const Event& event);

// The normalised value of one parameter for a value already in 0..16383.
int normalizedValue(Parameter parameter, int value);

// Swing percentage 50..75 that a received swing value 0..127 asks for.
int swingPercentForValue(int value);

// Swing percentage 50..75 that a stored (normalised) swing value gives.
int swingPercentFromNormalized(int value);

// Fine tuning -50..50 cents that a received value 0..127 asks for, finer near the centre.
int tuneCentsForValue(int value);
} // namespace kiv::midi
