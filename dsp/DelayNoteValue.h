#pragma once

#include <algorithm>

namespace kiv::dsp
{

inline constexpr int kDelayNoteValues = 9;

// Effect types 1 and 3 take their delay time from a note value.
inline constexpr bool isTempoSyncedDelay(int type) { return type == 1 || type == 3; }

// Which note value edit 1 (0..1) chooses.
inline int delayNoteIndex(float e1)
{
    return std::clamp(static_cast<int>(static_cast<float>(kDelayNoteValues) * e1), 0, kDelayNoteValues - 1);
}

// Note values of the tempo-synced delays, in beats, chosen by edit 1 (0..1).
inline double delayNoteBeats(float e1)
{
    static constexpr double kBeats[kDelayNoteValues] = { 1.0 / 16.0, 1.0 / 8.0, 3.0 / 16.0, 1.0 / 4.0, 3.0 / 8.0,
                                                         1.0 / 2.0,  3.0 / 4.0, 1.0,        4.0 };
    return kBeats[delayNoteIndex(e1)];
}

// The same note values as a musician reads them.
inline constexpr const char* kDelayNoteNames[kDelayNoteValues] = { "1/16 beat", "1/8 beat", "3/16 beat",
                                                                   "1/4 beat",  "3/8 beat", "1/2 beat",
                                                                   "3/4 beat",  "1 beat",   "4 beats" };

} // namespace kiv::dsp
