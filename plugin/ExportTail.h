#pragma once

#include "drum/Bank.h"
#include "plugin/ExportCapture.h"

#include <string>

namespace kiv::plugin
{
struct ExportTail
{
    bool ok = false;
    std::string message; // the failure, when not ok
    double seconds = 0.0; // the tail to render
    double automatic = 0.0; // what the effects and voices need
};

// The tail of an export: the requested one (0 for automatic, clamped to
// 0..120 s) and the automatic one from the effects in force, the effect
// changes recorded in the song, the slowest tempo and the longest drum sample.
ExportTail exportTail(const ExportCapture& capture, const drum::Bank& drumBank, double requestedSeconds);
} // namespace kiv::plugin
