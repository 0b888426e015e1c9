/*
 * Motion sequences share a fixed pool of slots, each bound to one target and parameter and holding
 * a value per storage step. Reads, mode changes and single clears find their slot through one
 * lookup; recording a value uses it too and claims a free slot when there is no match. Clearing
 * resets the slot to its defaults, which makes it free again.
 */
#include "seq/Pattern.h"

namespace kiv::seq
{

namespace
{

bool validTarget(int target) { return target >= 0 && target < kMotionTargets; }
bool validParameter(int parameter) { return parameter >= 0 && parameter <= 127; }
bool validMode(MotionMode mode)
{
    return static_cast<std::uint8_t>(mode) <= static_cast<std::uint8_t>(MotionMode::OnTrigger);
}

} // namespace

int Pattern::findMotionSlot(int target, int parameter) const
{
    if (! validTarget(target) || ! validParameter(parameter))
        return -1;
    // The first match wins. setMotion searches here before claiming, so it never adds a second
    // slot for the same pair.
    for (int i = 0; i < kMotionSlots; ++i)
    {
        const MotionSlot& m = motions[std::size_t(i)];
        if (m.used == 1 && m.target == target && m.parameter == parameter)
            return i;
    }
    return -1;
}

int Pattern::motionValue(int target, int parameter, int storageStep) const
{
    if (storageStep < 0 || storageStep >= kMaxSteps)
        return -1;
    const int slot = findMotionSlot(target, parameter);
    if (slot < 0)
        return -1;
    return motions[std::size_t(slot)].values[std::size_t(storageStep)];
}

bool Pattern::setMotion(int target, int parameter, MotionMode mode, int storageStep, int value)
{
    if (! validTarget(target) || ! validParameter(parameter) || ! validMode(mode))
        return false;
    if (storageStep < 0 || storageStep >= kMaxSteps || value < -1 || value > 127)
        return false;

    int slot = findMotionSlot(target, parameter);
    if (slot < 0)
    {
        if (value == -1)
            return true; // erasing where nothing was recorded
        for (int i = 0; i < kMotionSlots && slot < 0; ++i)
            if (motions[std::size_t(i)].used == 0)
                slot = i;
        // With all 24 slots taken the call fails and the pattern is unchanged.
        if (slot < 0)
            return false;
        MotionSlot& fresh = motions[std::size_t(slot)];
        // A free slot may still hold values, for instance after readRecord, so they are reset to
        // -1 before the claim.
        fresh = MotionSlot {};
        fresh.used = 1;
        fresh.target = std::uint8_t(target);
        fresh.parameter = std::uint8_t(parameter);
    }
    MotionSlot& m = motions[std::size_t(slot)];
    // The mode belongs to the whole slot: recording one step changes how its other steps replay
    // too. Writing -1 erases a step but keeps the slot in use.
    m.mode = mode;
    m.values[std::size_t(storageStep)] = std::int16_t(value);
    return true;
}

bool Pattern::setMotionMode(int target, int parameter, MotionMode mode)
{
    if (! validMode(mode))
        return false;
    const int slot = findMotionSlot(target, parameter);
    if (slot < 0)
        return false;
    motions[std::size_t(slot)].mode = mode;
    return true;
}

bool Pattern::clearMotion(int target, int parameter)
{
    const int slot = findMotionSlot(target, parameter);
    if (slot < 0)
        return false;
    motions[std::size_t(slot)] = MotionSlot {};
    return true;
}

bool Pattern::clearMotions(int target)
{
    if (! validTarget(target))
        return false;
    for (MotionSlot& m : motions)
        if (m.used == 1 && m.target == target)
            m = MotionSlot {};
    return true;
}

} // namespace kiv::seq
