/*
 * Starts drum hits in a fixed pool of voices and books the repeats of rolled steps. A hit is
 * checked, chokes its partner part, takes a free or the oldest voice and has its playing values
 * worked out once. The voice and roll arrays are each paired with a bit mask of the entries in
 * use, and the two must change together. prepare has to run before the first hit, because a
 * voice's speed is worked out from the output rate.
 */
#include "drum/Engine.h"

#include "drum/Modulation.h"
#include "drum/PitchCurve.h"
#include "drum/PlainVoice.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace kiv::drum
{
namespace
{
// 6A and 6B choke each other, as do 7A and 7B; -1 for parts that choke nothing.
int chokedPart(int part) noexcept
{
    // Parts count from zero, so 5 and 6 are the 6A and 6B pair. A part never names itself, so
    // repeated hits of one part may overlap.
    switch (part)
    {
        case 5: return 6;
        case 6: return 5;
        case 7: return 8;
        case 8: return 7;
        default: return -1;
    }
}

bool isPositiveFinite(double value) noexcept { return std::isfinite(value) && value > 0.0; }
} // namespace

void Engine::prepare(double sampleRate) noexcept
{
    // A zero, negative or non-finite rate would spoil the divisions that use it, so 44100 takes
    // its place.
    rate = isPositiveFinite(sampleRate) ? sampleRate : 44100.0;
    secondsPerSample = 1.0 / rate;
    // Voices already sounding have increments made for the old rate, so they are dropped.
    reset();
}

void Engine::reset() noexcept
{
    voices.fill(DrumVoice {});
    rolls.fill(PendingRoll {});
    liveVoices = 0;
    liveRolls = 0;
    sounding = 0;
}

// An unusable tempo gives 120, not the tempo set before.
void Engine::setTempo(double bpm) noexcept { currentTempo = isPositiveFinite(bpm) ? bpm : 120.0; }

void Engine::trigger(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount) noexcept
{
    addVoice(bank, part, parameters, accent, accentAmount);
}

void Engine::triggerStep(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount,
                         int rollCount, int stepSamples) noexcept
{
    // The first hit sounds at once. It also clears the partner's pending rolls, which can free a
    // slot for the roll booked next.
    addVoice(bank, part, parameters, accent, accentAmount);
    scheduleRoll(part, parameters, accent, accentAmount, rollCount, stepSamples);
}

void Engine::choke(int part) noexcept
{
    const int target = chokedPart(part);
    if (target < 0)
        return;
    for (std::size_t v = 0; v < voices.size(); ++v)
        if (voices[v].sample != nullptr && voices[v].part == target)
        {
            // A null sample is what marks a voice as free, so its bit goes with it.
            voices[v].sample = nullptr;
            liveVoices &= ~(std::uint64_t { 1 } << v);
        }
    // Pending rolls must go too, or the choked part would strike again and cut off the hit that
    // choked it.
    for (std::size_t r = 0; r < rolls.size(); ++r)
        if (rolls[r].active && rolls[r].part == target)
        {
            rolls[r].active = false;
            liveRolls &= ~(std::uint32_t { 1 } << r);
        }
}

// Gives the first free voice, or, when the pool is full, the one that has played longest, which
// the caller then overwrites.
DrumVoice& Engine::voiceToStart() noexcept
{
    DrumVoice* oldest = &voices[0];
    for (DrumVoice& voice : voices)
    {
        if (voice.sample == nullptr)
            return voice;
        // Every voice counts the same samples, so the age orders them as the time since the hit.
        if (voice.age > oldest->age)
            oldest = &voice;
    }
    return *oldest;
}

void Engine::addVoice(const Bank* bank, int part, const Parameters& parameters, bool accent, int accentAmount) noexcept
{
    // Nothing changes until bank, part and slot are known to be good, so a hit that cannot sound
    // does not choke its partner either.
    if (bank == nullptr || part < 0 || part >= partCount)
        return;
    const Sample* slot = bank->usableSlot(parameters.sample);
    if (slot == nullptr)
        return;

    // Choking before a voice is chosen lets the hit reuse a voice freed by it instead of taking
    // one that still sounds.
    choke(part);

    DrumVoice& voice = voiceToStart();
    liveVoices |= std::uint64_t { 1 } << static_cast<std::size_t>(&voice - voices.data());
    // Clears what a replaced voice left behind, such as its age and running sums.
    voice = DrumVoice {};
    voice.sample = slot;
    voice.part = part;
    // Sample frames per output sample: a 22050 Hz sample at a rate of 44100 moves by 0.5, and by
    // 1.0 when pitched up 12 semitones.
    voice.increment = slot->sampleRate / rate * std::exp2(pitchSemitones(parameters.pitch) / 12.0);
    voice.egTime = envelopeSeconds(parameters.egTime);

    double level = std::clamp(parameters.level, 0, 127) / 127.0;
    // An accent multiplies the level by 1 to 2, so a full level with a full accent reaches 2.0.
    if (accent && parameters.accentEnabled)
        level *= 1.0 + std::clamp(accentAmount, 0, 127) / 127.0;
    voice.level = float(level);
    voice.pan = float(std::clamp(parameters.pan, -63, 63) / 63.0);

    voice.modType = parameters.modType;
    voice.modDest = parameters.modDest;
    voice.modBpmSync = parameters.modBpmSync;
    voice.ampEg = parameters.ampEg;
    voice.modDepth = std::clamp(parameters.modDepth, -63, 63);
    voice.modSpeed = std::clamp(parameters.modSpeed, 0, 127);

    // Maps pan -1..1 to an angle of 0 to 90 degrees. Cosine and sine keep the summed power
    // constant: the centre gives about 0.707 on both sides.
    const double angle = (double(voice.pan) + 1.0) * std::numbers::pi / 4.0;
    voice.panLeft = float(std::cos(angle));
    voice.panRight = float(std::sin(angle));
    voice.rateFactor = modulationRateFactor(voice.modSpeed, voice.modBpmSync);
    // Comes last, because it works from the fields filled in above.
    if (voice.modDepth == 0)
        plain::start(voice, secondsPerSample);
}

void Engine::scheduleRoll(int part, const Parameters& parameters, bool accent, int accentAmount, int rollCount,
                          int stepSamples) noexcept
{
    // A step shorter than the roll count would give an interval of zero samples.
    if (rollCount < 2 || rollCount > 4 || stepSamples < rollCount || ! parameters.roll)
        return;
    for (std::size_t r = 0; r < rolls.size(); ++r)
    {
        PendingRoll& roll = rolls[r];
        if (roll.active)
            continue;
        roll.active = true;
        liveRolls |= std::uint32_t { 1 } << r;
        roll.part = part;
        // A copy, so the repeats keep the first hit's settings when knobs move.
        roll.parameters = parameters;
        roll.accent = accent;
        roll.accentAmount = accentAmount;
        // The first hit has already sounded. A roll of 4 in a step of 6000 samples leaves 3 hits,
        // 1500 samples apart.
        roll.remaining = rollCount - 1;
        roll.interval = stepSamples / rollCount;
        roll.countdown = roll.interval;
        return;
    }
    // All slots busy: the roll is dropped after its first hit.
}

int Engine::activeVoices() const noexcept
{
    return int(
        std::count_if(voices.begin(), voices.end(), [](const DrumVoice& voice) { return voice.sample != nullptr; }));
}

int Engine::pendingRolls() const noexcept
{
    return int(std::count_if(rolls.begin(), rolls.end(), [](const PendingRoll& roll) { return roll.active; }));
}
} // namespace kiv::drum
