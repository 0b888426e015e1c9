#pragma once

#include "seq/Playback.h"
#include "song/Event.h"

#include <cmath>
#include <cstdint>

// How "Tempo" and "Mute" events act on the song's running tempo and mute mask;
// shared by playback, seeking and the automation plan so that all three agree.
namespace kiv::song::rules
{

inline bool isTempo(double bpm) { return std::isfinite(bpm) && bpm >= kMinTempo && bpm <= kMaxTempo; }

// A "Tempo" event with a usable value sets the tempo.
inline bool applyTempo(const Event& e, double& tempo)
{
    if (e.type != EventType::Tempo || ! isTempo(e.value))
        return false;
    tempo = e.value;
    return true;
}

// A "Mute" event for part 0..13 sets (value >= 0.5) or clears the part's bit.
inline bool applyMute(const Event& e, std::uint16_t& mask)
{
    if (e.type != EventType::Mute || e.part < 0 || e.part >= seq::kPlayableParts)
        return false;
    const auto bit = std::uint16_t(1u << e.part);
    mask = e.value >= 0.5f ? std::uint16_t(mask | bit) : std::uint16_t(mask & ~bit);
    return true;
}

} // namespace kiv::song::rules
