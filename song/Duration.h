#pragma once

#include "song/Song.h"
#include "song/Timeline.h"

namespace kiv::song
{
struct Duration
{
    double seconds = 0.0;
    double endTempo = 0.0; // the tempo in force when the song ends
};

// How long a song plays, with its position tempos (unless tempo lock holds one
// tempo over a pattern change) and its recorded tempo events. Zero for a song
// without positions or a timeline that does not match it.
Duration durationSeconds(const Song& song, const Timeline& timeline);
} // namespace kiv::song
