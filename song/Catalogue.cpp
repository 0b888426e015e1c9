/*
 * Builds a per-pattern table of steps, quarters and tempo, and reads it with a fallback for
 * numbers outside it.
 */
#include "song/Catalogue.h"

#include "seq/Pattern.h"

namespace kiv::song
{
namespace
{

const PatternInfo kDefaultInfo {};

} // namespace

const PatternInfo& infoOf(const Catalogue& catalogue, int pattern)
{
    if (pattern < 0 || pattern >= seq::kPatterns)
        return kDefaultInfo;
    return catalogue[std::size_t(pattern)];
}

Catalogue catalogFromStore(const seq::Store& store)
{
    Catalogue catalogue {};
    for (int p = 0; p < seq::kPatterns; ++p)
    {
        const seq::Pattern& pattern = store.patternForPlay(p);
        PatternInfo& info = catalogue[std::size_t(p)];
        // A length of 16 with lastStep 4 gives 64 steps; at 0.25 quarters per step that is 16
        // quarters.
        info.steps = pattern.length * pattern.lastStep;
        info.quarters = pattern.stepQuarters() * info.steps;
        info.tempo = pattern.tempo;
        info.mutes = 0;
    }
    return catalogue;
}

} // namespace kiv::song
