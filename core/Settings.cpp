/*
 * Gives the shared atomics their starting values, settings from the declaration table and status
 * from constants; both constructors rely on it.
 */
#include "core/Settings.h"
#include "core/SettingTable.h"

namespace kiv::core
{
// Nothing here clamps, so each declared default must already lie within its range.
void Settings::resetToDefaults()
{
    // Every default comes from the setting's one declaration.
    for (const auto* d : settingTable())
        for (int i = 0; i < d->copies(); ++i)
            d->set(*this, i, d->defaultFor(i));
}

void Status::reset()
{
    // Each line is its own atomic store, so another thread can see a half-reset mix.
    running = false;
    hostSynced = false;
    hostPlaying = false;
    clockStopped = false;
    recordArmed = false;
    recording = false;
    recordStartRequest = false;
    countInPending = false;
    playingStep = -1;
    songPosition = 0;
    autoBpmState = 0;
    autoBpmResult = 0;
    tempoLock = false;
    midiOutDropped = 0;
    recordQueueOverflow = 0;
    sequencerOverflow = 0;
    nonFiniteOutput = 0;
}
} // namespace kiv::core
