/*
 * Maps a wave number to a table row, and from that row to a file name, a set of key zones and the
 * function that renders it. The layout call and the render call both go through the same lookup
 * and the same zone table, so they agree on how a wave is split. Rendering works out the zone's
 * pitch and bandwidth, calls the family function and then finishes the samples according to
 * whether they loop.
 */
#include "tools/factory/pcm/PcmLayout.h"

#include "tools/factory/dsp/Finish.h"
#include "tools/factory/dsp/Pitch.h"
#include "tools/factory/pcm/WaveFamilies.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace kiv::factory
{
namespace
{
using Renderer = RenderedWave (*)(int, const ZoneContext&);

enum class Zoning
{
    Octaves, // one zone per octave: static waves stay band-limited wherever they play
    Thirds, // low, middle and high zones: timbre and decay follow the register
    Bass, // zones packed into the bass register
    Single // one zone for the keyboard
};

// A run of consecutive wave numbers drawn by one function. A wave's offset from `first` is both
// its index into `names` and the variant passed to `render`, so the order of names has to match
// the cases in that function.
struct Group
{
    int first;
    int count;
    Renderer render;
    Zoning zoning;
    std::array<const char*, 12> names;
};

// The rows follow on without gaps from wave 1 to wave 76. Rows with fewer than twelve names leave
// null pointers at the end, which `count` keeps from being read.
constexpr std::array<Group, 9> groups = { {
    { 1,
      12,
      renderAnalogWave,
      Zoning::Octaves,
      { "saw", "square", "pulse-25", "pulse-12", "triangle", "sine", "supersaw", "pwm", "formant-saw", "octave-stack",
        "hollow", "digital" } },
    { 13,
      8,
      renderOrganWave,
      Zoning::Octaves,
      { "organ-full", "organ-jazz", "organ-gospel", "organ-flute", "organ-thin", "organ-hollow", "organ-percussion",
        "organ-rotary" } },
    { 21,
      8,
      renderKeyboardWave,
      Zoning::Thirds,
      { "tine-piano-soft", "tine-piano-bright", "reed-piano", "fm-piano", "clav", "harpsichord", "piano",
        "toy-piano" } },
    { 29,
      8,
      renderBellWave,
      Zoning::Thirds,
      { "tubular-bell", "glockenspiel", "marimba", "kalimba", "fm-bell", "celesta", "steel-pan", "vibraphone" } },
    { 37,
      10,
      renderStringPadWave,
      Zoning::Thirds,
      { "strings", "slow-strings", "warm-pad", "bright-pad", "sweep-pad", "glass-pad", "brass", "soft-brass",
        "synth-strings", "solo-string" } },
    { 47,
      7,
      renderChoirWave,
      Zoning::Thirds,
      { "choir-ah", "choir-oo", "choir-eh", "choir-oh", "choir-hum", "vowel-morph", "breathy-choir" } },
    { 54,
      8,
      renderPluckWave,
      Zoning::Thirds,
      { "nylon-guitar", "steel-guitar", "harp", "koto", "pizzicato", "synth-pluck", "muted-pluck", "sitar" } },
    { 62,
      8,
      renderBassWave,
      Zoning::Bass,
      { "sub-bass", "saw-bass", "square-bass", "finger-bass", "slap-bass", "fm-bass", "acid-bass", "detuned-bass" } },
    { 70,
      7,
      renderNoiseWave,
      Zoning::Single,
      { "white-noise", "pink-noise", "wind", "breath", "crackle", "pitched-noise", "digital-noise" } },
} };

// Every list covers keys 0 to 127 without gaps or overlaps, and each root lies inside its zone.
// The last zone stretches up to 127, so it is transposed furthest.
std::vector<ZonePlan> zonesFor(Zoning zoning)
{
    switch (zoning)
    {
        case Zoning::Octaves:
            return { { 0, 29, 24 },  { 30, 41, 36 }, { 42, 53, 48 }, { 54, 65, 60 },
                     { 66, 77, 72 }, { 78, 89, 84 }, { 90, 127, 96 } };
        case Zoning::Thirds: return { { 0, 47, 36 }, { 48, 71, 60 }, { 72, 127, 84 } };
        case Zoning::Bass: return { { 0, 29, 24 }, { 30, 41, 36 }, { 42, 53, 48 }, { 54, 127, 60 } };
        case Zoning::Single: return { { 0, 127, 60 } };
    }
    return {};
}

// Returns null for a number outside all the rows; both public functions turn that into an empty
// result.
const Group* groupOf(int wave)
{
    for (const Group& g : groups)
        if (wave >= g.first && wave < g.first + g.count)
            return &g;
    return nullptr;
}
} // namespace

PcmWaveSpec pcmWaveSpec(int wave)
{
    const Group* g = groupOf(wave);
    if (g == nullptr)
        return {};
    return { g->names[static_cast<std::size_t>(wave - g->first)], zonesFor(g->zoning) };
}

RenderedWave renderPcmZone(int wave, const ZonePlan& zone, int zoneIndex)
{
    const Group* g = groupOf(wave);
    if (g == nullptr)
        return {};
    ZoneContext context;
    context.rootKey = zone.rootKey;
    context.rootHz = noteHz(zone.rootKey);
    // Partials up to 18 kHz when the zone's top key plays: below Nyquist even where the
    // voice's linear interpolation adds its own images.
    context.topHz = std::min(18000.0, 18000.0 / std::exp2((zone.highKey - zone.rootKey) / 12.0));
    context.zoneIndex = zoneIndex;
    context.zoneCount = static_cast<int>(zonesFor(g->zoning).size());
    // Families count variants from zero: wave 23 is offset 2 in the row starting at 21.
    RenderedWave rendered = g->render(wave - g->first, context);
    if (rendered.looped())
        finishLooped(rendered.samples, rendered.loopStart);
    else
        finishOneShot(rendered.samples);
    return rendered;
}
} // namespace kiv::factory
