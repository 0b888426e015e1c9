/*
 * Whole-part edits that treat a part's steps and its motion values alike: one wipes both, the
 * other shifts both along the timeline. A shift touches only played steps, so storage steps
 * outside the current layout keep their content.
 */
#include "seq/Pattern.h"

namespace kiv::seq
{

bool Pattern::clearPart(int part)
{
    if (part < 0 || part >= kTracks)
        return false;
    steps[std::size_t(part)].fill(Step{});
    return clearMotions(part);
}

bool Pattern::movePart(int part, int amount, bool wrap)
{
    if (part < 0 || part >= kTracks)
        return false;
    const int n = timelineLength();
    if (n <= 0)
        return false;

    // Source timeline index of destination i, or -1 when it shifts in from outside.
    // 64-bit so that any int amount is safe.
    const auto sourceOf = [&](int i) -> int
    {
        long long s = static_cast<long long>(i) - static_cast<long long>(amount);
        if (wrap)
        {
            // The remainder keeps the sign of s, hence the correction below. With n = 16, amount =
            // 3 and i = 1, s is -2: wrapping gives 14, otherwise the step becomes empty.
            s %= n;
            if (s < 0)
                s += n;
            return int(s);
        }
        return (s < 0 || s >= n) ? -1 : int(s);
    };

    auto& track = steps[std::size_t(part)];
    // Sources and destinations overlap, so reading in place would pick up steps already
    // overwritten.
    const auto oldTrack = track;
    for (int i = 0; i < n; ++i)
    {
        const int s = sourceOf(i);
        track[std::size_t(storageIndex(i))] = s < 0 ? Step{} : oldTrack[std::size_t(storageIndex(s))];
    }

    for (MotionSlot& m : motions)
    {
        if (m.used != 1 || m.target != part)
            continue;
        const MotionValues oldValues = m.values;
        for (int i = 0; i < n; ++i)
        {
            const int s = sourceOf(i);
            m.values[std::size_t(storageIndex(i))] = s < 0 ? std::int16_t(-1) : oldValues[std::size_t(storageIndex(s))];
        }
    }
    return true;
}

} // namespace kiv::seq
