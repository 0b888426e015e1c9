// A block the host bypasses. An instrument has nothing to pass through, and
// its input may carry anything (NaN, infinities, the largest floats), so every
// channel is silence. The first bypassed block silences the voices and ends
// the notes still on at MIDI out, so nothing hangs while the instrument is
// out of the signal path; incoming MIDI is left unread.
#include "core/Instrument.h"

#include <algorithm>

namespace kiv::core
{
void Instrument::processBypassed(const AudioChannels& channels, int samples)
{
    midiOut.clear();
    samples = std::max(samples, 0);
    if (! bypassed)
    {
        bypassed = true;
        fallbackTones.silence();
        resetVoices(0);
        output.reset();
    }
    for (int c = 0; c < channels.count; ++c)
        if (channels.channels[c] != nullptr)
            std::fill(channels.channels[c], channels.channels[c] + samples, 0.0f);
    quietBlock = false;
}
} // namespace kiv::core
