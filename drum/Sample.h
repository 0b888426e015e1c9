#pragma once

#include <vector>

namespace kiv::drum
{
// The audio of one bank slot, kept at the file's own rate and converted to float once at
// load time so playback never decodes anything.
struct Sample
{
    std::vector<float> left;
    std::vector<float> right;
    double sampleRate = 0.0; // 0 marks an empty slot

    // Every consumer applies this one test and treats any other slot as empty.
    bool isUsable() const noexcept { return sampleRate > 0.0 && ! left.empty() && left.size() == right.size(); }

    void clear() noexcept
    {
        left.clear();
        right.clear();
        sampleRate = 0.0;
    }
};
} // namespace kiv::drum
