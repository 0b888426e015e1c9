#pragma once

#include "song/Song.h"

#include <cstddef>
#include <vector>

namespace kiv::song
{
// Inserts `position` before index `at` (at = the number of positions appends).
// Events on positions at or after `at` move one position later, so every event
// keeps the pattern it was recorded over. Refused when the song already holds
// 256 positions or `at` lies past the end.
bool insertPosition(Song& song, std::size_t at, const Position& position);

// Removes position `at` and every event on it; events on later positions move
// one position earlier. Refused when the position does not exist.
bool removePosition(Song& song, std::size_t at);

// Removes every event whose song time (start of its position + its beat, with
// `starts` the song's timeline starts) lies in [from, to). Returns how many.
std::size_t eraseEventsBetween(Song& song, const std::vector<double>& starts, double from, double to);
} // namespace kiv::song
