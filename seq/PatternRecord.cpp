#include "seq/PatternRecord.h"

#include <cmath>

namespace kiv::seq::record
{

namespace
{

constexpr double kMinTempo = 20.0;
constexpr double kMaxTempo = 300.0;

bool inRange(int v, int lo, int hi) { return v >= lo && v <= hi; }

bool validLength(int v) { return inRange(v, 1, kPages); }
bool validLastStep(int v) { return inRange(v, 1, kStepsPerPage); }
bool validBeat(int v) { return inRange(v, 0, 3); }
bool validSwing(int v) { return inRange(v, 50, 75); }
bool validRollType(int v) { return inRange(v, 2, 4); }
bool validTempo(double v) { return std::isfinite(v) && v >= kMinTempo && v <= kMaxTempo; }
bool validArpScale(int v) { return inRange(v, 0, 30); }
bool validNote(int v) { return inRange(v, 0, 127); }
bool validGate(int v) { return inRange(v, kMinGate, kMaxGate); }
bool validFlag(int v) { return v == 0 || v == 1; }
bool validTarget(int v) { return inRange(v, 0, kMotionTargets - 1); }
bool validMode(int v) { return inRange(v, 0, 2); }
bool validMotionValue(int v) { return inRange(v, -1, 127); }

bool validStep(int trigger, int gate, int tie)
{
    return validFlag(trigger) && validFlag(tie) && !(trigger == 1 && tie == 1) && validGate(gate);
}

unsigned partMask(const std::array<bool, kTracks>& parts)
{
    unsigned mask = 0;
    for (int i = 0; i < kTracks; ++i)
        if (parts[std::size_t(i)])
            mask |= 1u << i;
    return mask;
}

void readPartMask(unsigned mask, std::array<bool, kTracks>& parts)
{
    for (int i = 0; i < kTracks; ++i)
        parts[std::size_t(i)] = (mask >> i) & 1u;
}

} // namespace

bool fitsRecord(const Pattern& p)
{
    if (!validLength(p.length) || !validLastStep(p.lastStep) || !validBeat(int(p.beat)) || !validSwing(p.swing)
        || !validRollType(p.rollType) || !validTempo(p.tempo) || !validArpScale(p.arpScale))
        return false;
    for (const auto note : p.arpCenterNotes)
        if (!validNote(note))
            return false;
    for (const auto& part : p.steps)
        for (const Step& s : part)
            if (!validStep(s.trigger, s.gate, s.tie))
                return false;
    for (const MotionSlot& m : p.motions)
    {
        if (!validFlag(m.used) || !validTarget(m.target) || !validMode(int(m.mode)))
            return false;
        for (const auto v : m.values)
            if (!validMotionValue(v))
                return false;
    }
    return true;
}

void writeRecord(bytes::Writer& out, const Pattern& p)
{
    out.u8(p.length);
    out.u8(p.lastStep);
    out.u8(unsigned(p.beat));
    out.u8(p.swing);
    out.u8(p.rollType);
    out.f64(p.tempo);
    out.u16(partMask(p.swingParts));
    out.u16(partMask(p.rollParts));
    out.u8(p.arpScale);
    for (const auto note : p.arpCenterNotes)
        out.u8(note);
    for (const auto& part : p.steps)
    {
        for (const Step& s : part)
        {
            out.u8(s.trigger);
            out.u8(s.note);
            out.u16(s.gate);
            out.u8(s.tie);
        }
    }
    for (const MotionSlot& m : p.motions)
    {
        out.u8(m.used);
        out.u8(m.target);
        out.u8(m.parameter);
        out.u8(unsigned(m.mode));
        for (const auto v : m.values)
            out.i16(v);
    }
}

bool readRecord(bytes::Reader& in, int version, Pattern& p)
{
    p = Pattern{};
    if (recordSize(version) == 0)
        return false;

    const int length = in.u8();
    const int lastStep = in.u8();
    const int beat = in.u8();
    const int swing = in.u8();
    const int rollType = in.u8();
    const double tempo = in.f64();
    if (!validLength(length) || !validLastStep(lastStep) || !validBeat(beat) || !validSwing(swing)
        || !validRollType(rollType) || !validTempo(tempo))
        return false;
    p.length = std::uint8_t(length);
    p.lastStep = std::uint8_t(lastStep);
    p.beat = Beat(beat);
    p.swing = std::uint8_t(swing);
    p.rollType = std::uint8_t(rollType);
    p.tempo = tempo;
    readPartMask(in.u16(), p.swingParts);
    readPartMask(in.u16(), p.rollParts);

    if (version >= 2)
    {
        const int scale = in.u8();
        if (!validArpScale(scale))
            return false;
        p.arpScale = std::uint8_t(scale);
        for (auto& note : p.arpCenterNotes)
        {
            const int v = in.u8();
            if (!validNote(v))
                return false;
            note = std::uint8_t(v);
        }
    }

    const bool hasTies = version >= 3;
    for (auto& part : p.steps)
    {
        for (Step& s : part)
        {
            const int trigger = in.u8();
            const int note = in.u8();
            const int gate = in.u16();
            const int tie = hasTies ? in.u8() : 0;
            if (!validStep(trigger, gate, tie))
                return false;
            s.trigger = std::uint8_t(trigger);
            s.note = std::uint8_t(note);
            s.gate = std::uint16_t(gate);
            s.tie = std::uint8_t(tie);
        }
    }

    for (MotionSlot& m : p.motions)
    {
        const int used = in.u8();
        const int target = in.u8();
        const int parameter = in.u8();
        const int mode = in.u8();
        if (!validFlag(used) || !validTarget(target) || !validMode(mode))
            return false;
        m.used = std::uint8_t(used);
        m.target = std::uint8_t(target);
        m.parameter = std::uint8_t(parameter);
        m.mode = MotionMode(mode);
        for (auto& v : m.values)
        {
            const int value = in.i16();
            if (!validMotionValue(value))
                return false;
            v = std::int16_t(value);
        }
    }
    return !in.overrun();
}

} // namespace kiv::seq::record
