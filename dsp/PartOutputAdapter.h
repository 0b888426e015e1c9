#pragma once

#include "dsp/EffectsOutput.h"
#include "dsp/Stereo.h"

#include <array>
#include <cstdint>

namespace kiv::dsp
{

// What one part asks for: the individual output, an effect send, its own
// stereo output, or (none of them) the dry mix.
struct PartRoute
{
    bool individual = false;
    bool send = false;
    std::uint8_t select = 0; // effect 0..2
    bool ownBus = false;
};

// Where a part's signal goes.
enum class PartDestination : std::uint8_t
{
    Main, // the dry main mix
    Effect1,
    Effect2,
    Effect3,
    Individual,
    OwnBus
};

// The individual output wins over an effect send (the effects and their
// returns stay on the main output, so a part that feeds one keeps feeding
// it), which wins over the part's own output, which wins over the dry mix. A
// part's own output counts only while the host has it on; otherwise the part
// plays in the dry mix, so a host that offers fewer outputs loses no sound.
PartDestination destinationOf(const PartRoute& route, bool ownBusOpen);

// Per-part routing in front of the effects and output stage. Per output sample:
// beginFrame, addPart for each part, finishFrame; or renderSpan for a run of
// samples with the same parts and tempo. The two may be mixed freely.
class PartOutputAdapter
{
public:
    static constexpr int kParts = 14;

    void prepare(double rate) { output.prepare(rate); }
    void reset() { output.reset(); }

    // Route of one part, with the effect clamped to 0..2; parts outside 0..13 are ignored.
    void setRoute(int part, bool individual, bool send, int select, bool ownBus = false);
    // The parts (bit p for part p) whose own output the host has on.
    void setOwnBusesOpen(std::uint32_t parts);
    // The parts whose signal leaves through their own output: the mix leaves
    // them out (addPart and renderSpan skip them) and the caller writes them.
    std::uint32_t ownBusParts() const { return ownParts; }
    PartDestination destination(int part) const;

    // Clears the effect inputs and starts the dry and individual sums with the
    // signals mixed in directly (the metronome's pairs).
    void beginFrame(Stereo dry, Stereo individual);

    // Adds one part's frame to the bus its route names; parts outside 0..13
    // and parts on their own output are ignored.
    void addPart(int part, Stereo frame);

    OutputFrame finishFrame(float audioInput, double tempo) { return output.finishFrame(audioInput, tempo); }

    // count frames of beginFrame, addPart for each part of partMask in rising
    // order, and finishFrame, with the tempo held; frame i of each array belongs
    // to sample i. The metronome pairs and audioInput may be null for silence;
    // partFrames[p] is read for each part p of the mask (bits past the last part
    // and parts on their own output are ignored). Spans of any length; no allocation.
    void renderSpan(int count, const Stereo* metronomeMain, const Stereo* metronomeIndividual, std::uint32_t partMask,
                    const Stereo* const* partFrames, const float* audioInput, double tempo, OutputFrame* out);

    std::array<PartRoute, kParts> routes {};
    EffectsOutput output;

    // Frames mixed at a time by renderSpan.
    static constexpr int kSpanChunk = 256;

private:
    // The buses of one chunk: the three effect inputs, dry and individual.
    enum Bus
    {
        kFx1,
        kFx2,
        kFx3,
        kDry,
        kIndividual,
        kBuses
    };
    std::size_t busOf(int part) const;
    void updateOwnParts();
    std::uint32_t ownOpen = 0;
    std::uint32_t ownParts = 0;
    std::array<std::array<Stereo, kSpanChunk>, kBuses> spanBuses {};
};

} // namespace kiv::dsp
