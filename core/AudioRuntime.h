#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace kiv::core
{
// State that the audio thread carries from one block to the next.
struct AudioRuntime
{
    bool wasRunning = false;
    bool resumePending = false;
    bool wasRecording = false;
    bool clockApplied = false;
    int lastQueuedPattern = 0;
    int lastTempoPattern = 0;

    // Generations of the copies the previous block saw: a new copy may reuse
    // the address of a freed one, so addresses are never compared.
    std::uint64_t lastDrumBank = 0;
    std::uint64_t lastPcmBank = 0;
    std::uint64_t lastSongSnapshot = 0;
    std::uint64_t lastSongEntry = 0; // the entry whose tempo lock was adopted
    std::uint64_t playerEntry = 0; // the entry the song player plays
    std::uint64_t playerLayout = 0; // the positions and events its indices point into
    int lastSelectedSong = -1; // selection of the last snapshot seen

    int delayedReleasePart = -1;
    int delayedReleaseCountdown = 0;
    int triggeredThisSample = -1;
    // Parts heard when mute and solo were last looked at, as bits.
    std::uint16_t heardParts = 0x3fff;

    // Whether each synth part's sounding note was accented: the accent's level
    // raise belongs to the note, over the per-block patch updates.
    std::array<bool, 5> synthNoteAccented {};

    // Song mode.
    int currentSong = 0;
    bool songPlaying = false;
    bool songEnded = false;
    bool stopAtSongEnd = false;
    int lastSongPosition = 0;
    double songTempo = 120.0;
    std::uint16_t songMutes = 0;
    bool songDrumAccent = false;
    bool songSynthAccent = false;
    bool patternTempoLock = false;
    bool songTempoLock = false;

    // The metronome's arming as the per-sample step left it.
    bool metronomeArmed = false;
    bool metronomeArmedForRecording = false;

    void clearTransient()
    {
        songPlaying = false;
        songEnded = false;
        resumePending = false;
        delayedReleasePart = -1;
        delayedReleaseCountdown = 0;
        triggeredThisSample = -1;
        metronomeArmed = false;
        metronomeArmedForRecording = false;
    }
};
} // namespace kiv::core
