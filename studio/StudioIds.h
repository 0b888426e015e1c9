/*
 * Holds the fixed strings by which the page's widgets are looked up, as plain C strings that need
 * no JUCE header, and inline so that every source including them shares one definition of each
 * constant.
 */
#pragma once

// Component IDs of the studio page's widgets, so that the editor, accessibility
// tools and tests can find them. A mixer strip's IDs end in the part index 0..13.
namespace kiv::studio::ids
{
inline constexpr const char* song = "song";
inline constexpr const char* pattern = "pattern";
inline constexpr const char* transpose = "transpose";
inline constexpr const char* addPosition = "addPosition";
inline constexpr const char* insertPosition = "insertPosition";
inline constexpr const char* deletePosition = "deletePosition";
inline constexpr const char* writeSong = "writeSong";
inline constexpr const char* tempoLock = "tempoLock";
inline constexpr const char* muteHold = "muteHold";
inline constexpr const char* name = "name";
inline constexpr const char* tempo = "tempo";
inline constexpr const char* nextSong = "nextSong";
inline constexpr const char* clearSong = "clearSong";
inline constexpr const char* recordEvents = "recordEvents";
inline constexpr const char* exportMix = "exportMix";
inline constexpr const char* exportStems = "exportStems";
inline constexpr const char* events = "events";
inline constexpr const char* deleteEvent = "deleteEvent";
inline constexpr const char* erasePositionEvents = "erasePositionEvents";
inline constexpr const char* play = "play";
inline constexpr const char* follow = "follow";
inline constexpr const char* zoomIn = "zoomIn";
inline constexpr const char* zoomOut = "zoomOut";
inline constexpr const char* laneScroll = "laneScroll";
// From here on the strings are only the beginnings of IDs, one widget per mixer strip. The part
// index that completes them counts from 0, so the first part's ID ends in 0 and the fourteenth's
// in 13.
inline constexpr const char* level = "level";
inline constexpr const char* pan = "pan";
inline constexpr const char* mute = "mute";
inline constexpr const char* solo = "solo";
inline constexpr const char* output = "output";
} // namespace kiv::studio::ids
