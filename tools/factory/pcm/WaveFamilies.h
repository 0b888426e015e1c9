#pragma once

#include "tools/factory/pcm/RenderedWave.h"

namespace kiv::factory
{
// Each family renders one zone of one of its variants. Looped families return a lead and
// a seamless loop; struck and plucked ones return a one-shot that decays to silence.

// Saw, square, pulses, triangle, sine, detuned stacks, PWM: band-limited tables.
RenderedWave renderAnalogWave(int variant, const ZoneContext& zone);
// Drawbar registrations with key click, percussion and a rotary wobble.
RenderedWave renderOrganWave(int variant, const ZoneContext& zone);
// Tine, reed and FM pianos, clavinet, harpsichord, piano, toy piano.
RenderedWave renderKeyboardWave(int variant, const ZoneContext& zone);
// Tubular bell, glockenspiel, marimba, kalimba, FM bell, celesta, steel pan, vibraphone.
RenderedWave renderBellWave(int variant, const ZoneContext& zone);
// Ensemble strings, pads, brass, solo string: detuned table voices with slow motion.
RenderedWave renderStringPadWave(int variant, const ZoneContext& zone);
// Sung vowels: formant-shaped harmonic spectra in an ensemble, with breath.
RenderedWave renderChoirWave(int variant, const ZoneContext& zone);
// Plucked strings by Karplus-Strong and a synth pluck.
RenderedWave renderPluckWave(int variant, const ZoneContext& zone);
// Sub, analogue, fingered, slapped, FM, acid and detuned basses.
RenderedWave renderBassWave(int variant, const ZoneContext& zone);
// White, pink, wind, breath, crackle, pitched and digital noise loops.
RenderedWave renderNoiseWave(int variant, const ZoneContext& zone);
} // namespace kiv::factory
