/*
 * Packs a pattern into a flat byte record and unpacks it again, using one set of range checks for
 * both directions. The writer checks nothing itself, so fitsRecord has to accept the pattern
 * first. Settings come first, then arpeggio bytes, steps part by part, and motion slots. Writer
 * and reader each move a pointer through that order, so a change of layout has to be made in both
 * and in the size constants.
 */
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
// The reader builds the tempo from raw bytes, so NaN and infinity can turn up and are refused
// here.
bool validTempo(double v) { return std::isfinite(v) && v >= kMinTempo && v <= kMaxTempo; }
bool validArpScale(int v) { return inRange(v, 0, 30); }
bool validNote(int v) { return inRange(v, 0, 127); }
bool validGate(int v) { return inRange(v, kMinGate, kMaxGate); }
bool validFlag(int v) { return v == 0 || v == 1; }
bool validTarget(int v) { return inRange(v, 0, kMotionTargets - 1); }
bool validMode(int v) { return inRange(v, 0, 2); }
bool validMotionValue(int v) { return inRange(v, -1, 127); }

// A step either starts a note, continues one or rests, so trigger and tie may not both be 1.
// recordAtQuarter and recordTie keep this rule by clearing one flag when they set the other.
bool validStep(int trigger, int gate, int tie)
{
    return validFlag(trigger) && validFlag(tie) && ! (trigger == 1 && tie == 1) && validGate(gate);
}

// Part i becomes bit i: parts 0 and 3 alone give 1 + 8 = 9. Sixteen parts fill exactly the two
// bytes reserved for each mask.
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
    if (! validLength(p.length) || ! validLastStep(p.lastStep) || ! validBeat(int(p.beat)) || ! validSwing(p.swing)
        || ! validRollType(p.rollType) || ! validTempo(p.tempo) || ! validArpScale(p.arpScale))
        return false;
    for (const auto note : p.arpCenterNotes)
        if (! validNote(note))
            return false;
    for (const auto& part : p.steps)
        for (const Step& s : part)
            if (! validStep(s.trigger, s.gate, s.tie))
                return false;
    for (const MotionSlot& m : p.motions)
    {
        // Unused slots are checked too, because readRecord applies the same tests to them and
        // would refuse the whole record.
        if (! validFlag(m.used) || ! validTarget(m.target) || ! validMode(int(m.mode)))
            return false;
        for (const auto v : m.values)
            if (! validMotionValue(v))
                return false;
    }
    return true;
}

void writeRecord(std::uint8_t* out, const Pattern& p)
{
    out[0] = p.length;
    out[1] = p.lastStep;
    out[2] = std::uint8_t(p.beat);
    out[3] = p.swing;
    out[4] = p.rollType;
    // The tempo takes bytes 5 to 12, which puts the masks at 13 and 15 and ends the settings at
    // 17, the value of kSettingsBytes.
    bytes::storeDouble(out + 5, p.tempo);
    bytes::store16(out + 13, partMask(p.swingParts));
    bytes::store16(out + 15, partMask(p.rollParts));
    out += kSettingsBytes;
    out[0] = p.arpScale;
    for (std::size_t i = 0; i < kSynthParts; ++i)
        out[1 + i] = p.arpCenterNotes[i];
    out += kArpBytes;
    // All 128 storage steps of each part are written, whatever the pattern's length, so the record
    // size depends on the version alone: 16 x 128 x 5 = 10240 bytes of steps here.
    for (const auto& part : p.steps)
    {
        for (const Step& s : part)
        {
            out[0] = s.trigger;
            out[1] = s.note;
            bytes::store16(out + 2, s.gate);
            out[4] = s.tie;
            out += stepBytes(kCurrentVersion);
        }
    }
    for (const MotionSlot& m : p.motions)
    {
        out[0] = m.used;
        out[1] = m.target;
        out[2] = m.parameter;
        out[3] = std::uint8_t(m.mode);
        out += 4;
        for (const auto v : m.values)
        {
            // An empty value of -1 is stored as 65535; the signed conversion in readRecord turns
            // it back into -1.
            bytes::store16(out, std::uint16_t(v));
            out += 2;
        }
    }
}

bool readRecord(bytes::Reader& in, int version, Pattern& p)
{
    // Fields that older versions lack keep these defaults: a version 1 record leaves the arpeggio
    // scale at 0 and the centre notes at 60.
    p = Pattern {};
    const std::size_t size = recordSize(version);
    // An unknown version has size 0 and fails before any bytes are taken. Taking the whole record
    // at once is what lets the reads below use fixed offsets without further length checks.
    const std::uint8_t* r = size != 0 ? in.take(size) : nullptr;
    if (r == nullptr)
        return false;

    const int length = r[0];
    const int lastStep = r[1];
    const int beat = r[2];
    const int swing = r[3];
    const int rollType = r[4];
    const double tempo = bytes::loadDouble(r + 5);
    // Values are checked before they are narrowed or cast, so p.beat never receives a number
    // outside the enum.
    if (! validLength(length) || ! validLastStep(lastStep) || ! validBeat(beat) || ! validSwing(swing)
        || ! validRollType(rollType) || ! validTempo(tempo))
        return false;
    p.length = std::uint8_t(length);
    p.lastStep = std::uint8_t(lastStep);
    p.beat = Beat(beat);
    p.swing = std::uint8_t(swing);
    p.rollType = std::uint8_t(rollType);
    p.tempo = tempo;
    readPartMask(bytes::load16(r + 13), p.swingParts);
    readPartMask(bytes::load16(r + 15), p.rollParts);
    r += kSettingsBytes;

    if (version >= 2)
    {
        if (! validArpScale(r[0]))
            return false;
        p.arpScale = r[0];
        for (std::size_t i = 0; i < kSynthParts; ++i)
        {
            if (! validNote(r[1 + i]))
                return false;
            p.arpCenterNotes[i] = r[1 + i];
        }
        r += kArpBytes;
    }

    const bool hasTies = version >= 3;
    const std::size_t step = stepBytes(version);
    for (auto& part : p.steps)
    {
        for (Step& s : part)
        {
            const int trigger = r[0];
            const int gate = int(bytes::load16(r + 2));
            // Steps are only four bytes long before version 3, so r[4] would be the trigger of the
            // next step, or of the first motion slot's data after the last one.
            const int tie = hasTies ? r[4] : 0;
            if (! validStep(trigger, gate, tie))
                return false;
            s.trigger = std::uint8_t(trigger);
            s.note = r[1];
            s.gate = std::uint16_t(gate);
            s.tie = std::uint8_t(tie);
            r += step;
        }
    }

    for (MotionSlot& m : p.motions)
    {
        if (! validFlag(r[0]) || ! validTarget(r[1]) || ! validMode(r[3]))
            return false;
        m.used = r[0];
        m.target = r[1];
        m.parameter = r[2];
        m.mode = MotionMode(r[3]);
        r += 4;
        for (auto& v : m.values)
        {
            const int value = std::int16_t(bytes::load16(r));
            if (! validMotionValue(value))
                return false;
            v = std::int16_t(value);
            r += 2;
        }
    }
    return true;
}

} // namespace kiv::seq::record
