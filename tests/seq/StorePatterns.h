#pragma once

// Stores whose every pattern differs, for codec tests.

#include "seq/Store.h"

#include <cmath>
#include <memory>

namespace kiv::seq::test
{

// A valid pattern that differs from the default and from featurePattern(m)
// for m != n in every group of fields: layout, tempo, part flags, arpeggio,
// steps (with ties) and motion.
inline Pattern featurePattern(int n)
{
    Pattern p;
    p.setBeat(Beat(n % 4));
    p.setLength(1 + n % 8);
    p.setLastStep(1 + (n * 7) % 16);
    p.setSwing(50 + n % 26);
    p.setRollType(2 + n % 3);
    p.setArpScale(n % 31);
    p.tempo = 20.0 + std::fmod(n * 17.25, 280.0);
    for (int part = 0; part < kTracks; ++part)
    {
        p.swingParts[std::size_t(part)] = (n + part) % 3 != 0;
        p.rollParts[std::size_t(part)] = (n + part) % 5 == 0;
        for (int s = (n + part) % 7; s < kMaxSteps; s += 7)
            p.setStep(part, s, true, (s * 5 + n) % 128, kMinGate + (s * 97 + n * 31) % (kMaxGate - kMinGate + 1));
    }
    for (int i = 0; i < kSynthParts; ++i)
        p.setArpCenterNote(kFirstSynthPart + i, (n * 11 + i * 13) % 128);
    // A tie right after each note of one synth part.
    const int tiedPart = kFirstSynthPart + n % kSynthParts;
    for (int s = (n + tiedPart) % 7 + 1; s < kMaxSteps; s += 7)
    {
        p.steps[std::size_t(tiedPart)][std::size_t(s)].trigger = 0;
        p.steps[std::size_t(tiedPart)][std::size_t(s)].tie = 1;
    }
    for (int k = 0; k < n % (kMotionSlots + 1); ++k)
    {
        const int target = (k + n) % kMotionTargets;
        const int parameter = (k * 13 + n) % 128;
        for (int s = k % 3; s < kMaxSteps; s += 3)
            p.setMotion(target, parameter, MotionMode(k % 3), s, (s + k + n) % 129 - 1);
    }
    return p;
}

// Every field at the low or the high end of what a block carries.
inline Pattern edgePattern(bool high)
{
    Pattern p;
    p.length = high ? 8 : 1;
    p.lastStep = high ? 16 : 1;
    p.beat = high ? Beat::SixteenthTriplet : Beat::Sixteenth;
    p.swing = high ? 75 : 50;
    p.rollType = high ? 4 : 2;
    p.tempo = high ? 300.0 : 20.0;
    p.arpScale = high ? 30 : 0;
    for (auto& note : p.arpCenterNotes)
        note = high ? 127 : 0;
    p.swingParts.fill(high);
    p.rollParts.fill(high);
    for (auto& part : p.steps)
        for (Step& s : part)
            s = { std::uint8_t(high ? 1 : 0), std::uint8_t(high ? 255 : 0), std::uint16_t(high ? kMaxGate : kMinGate),
                  0 };
    for (MotionSlot& m : p.motions)
    {
        m.used = high ? 1 : 0;
        m.target = high ? kMotionTargets - 1 : 0;
        m.parameter = high ? 255 : 0;
        m.mode = high ? MotionMode::OnTrigger : MotionMode::Off;
        m.values.fill(high ? 127 : -1);
    }
    return p;
}

// Stored pattern p is featurePattern(p) (edge patterns at 0 and 255); the
// set table is no longer the identity; pattern `selected` has a working copy
// of its own.
inline std::unique_ptr<Store> featureStore(int selected = 77, bool compare = true)
{
    auto store = std::make_unique<Store>();
    for (int p = 0; p < kPatterns; ++p)
    {
        store->editPattern() = p == 0 ? edgePattern(false) : p == kPatterns - 1 ? edgePattern(true) : featurePattern(p);
        store->write(p);
    }
    for (int set = 0; set < kSets; ++set)
        for (int slot = 0; slot < kSetSlots; ++slot)
            store->assignSet(set, slot, (set * 37 + slot * 11 + 5) % kPatterns);
    store->select(selected);
    store->editPattern() = featurePattern(1000 + selected);
    store->compare(compare);
    return store;
}

} // namespace kiv::seq::test
