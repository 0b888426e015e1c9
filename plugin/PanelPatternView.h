#pragma once

#include <array>

namespace kiv::plugin
{
// What the panel shows of the current pattern, read in one go under the store
// lock so that a paint never holds it more than once.
struct PanelPatternQuery
{
    int part = -1; // step cell of this part ...
    int step = 0; // ... at this storage step (0..127)
    int motionTarget = -1; // motion value of this target ...
    int motionLane = 0; // ... and lane at `step`
    int flagsPart = -1; // trigger flags of this track (e.g. an accent) ...
    int page = 0; // ... on this page
    int rollPart = -1; // roll flag of this drum part
};

struct PanelPatternView
{
    int note = 60;
    int gate = 75;
    int motionValue = -1;
    std::array<bool, 16> flags {};
    bool roll = false;
    int arpScale = 0;
    int pages = 1; // length in pages, 1..8
    int lastStep = 16; // steps per page, 1..16
};
} // namespace kiv::plugin
