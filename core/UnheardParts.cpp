// A synth part that stops being heard (muted, or another part soloed) lets
// go of the note it holds: the voice goes into its release and the note ends
// at MIDI out, as when its gate runs out. Drum hits are one-shots without
// note-offs and ring on, as the hardware's mute leaves a struck sound.
#include "core/Block.h"

namespace kiv::core
{

std::uint16_t Instrument::heardParts() const
{
    std::uint16_t muted = 0;
    std::uint16_t soloed = 0;
    for (int p = 0; p < kParts; ++p)
    {
        muted = static_cast<std::uint16_t>(muted | (settings.mute[p].load() ? 1u << p : 0u));
        soloed = static_cast<std::uint16_t>(soloed | (settings.solo[p].load() ? 1u << p : 0u));
    }
    constexpr std::uint16_t all = (1u << kParts) - 1u;
    return soloed != 0 ? soloed : static_cast<std::uint16_t>(all & ~muted);
}

void Instrument::releaseNotesOfUnheardParts(int offset)
{
    const std::uint16_t heard = heardParts();
    const auto silenced = static_cast<std::uint16_t>(runtime.heardParts & ~heard);
    runtime.heardParts = heard;
    if (silenced == 0)
        return;
    for (int part = kFirstSynthPart; part < kParts; ++part)
    {
        if ((silenced & (1u << part)) == 0)
            continue;
        releaseSynthPart(part, offset);
        // The sequencers forget the held note, so the part's next note after
        // it is heard again starts afresh instead of gliding out of silence.
        playback.endHeldNote(part);
        songPlayer.sequencer.endHeldNote(part);
        if (runtime.delayedReleasePart == part)
            runtime.delayedReleasePart = -1;
    }
}
} // namespace kiv::core
