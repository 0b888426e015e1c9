// Host parameter values as text: tempo in bpm, levels in their steps or in dB,
// pan as L/C/R, switches as On/Off and enumerations by name.
#include "plugin/HostParameterText.h"

#include "dsp/DelayNoteValue.h"
#include "dsp/EffectSettings.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <system_error>
#include <string>

namespace kiv::plugin
{
using core::Display;
using core::SettingDeclaration;
using core::Settings;
using core::SettingType;
namespace declared = core::declared;

namespace
{
// A broken number (NaN) counts as 0, as the parameter's own clamp does.
double unit(float normalised)
{
    return std::isnan(normalised) ? 0.0 : std::clamp(static_cast<double>(normalised), 0.0, 1.0);
}

double decibelsOf(double gain) { return 20.0 * std::log10(gain); }

// dB are shown to one decimal: half of that is how far past the top a typed
// value may lie and still mean the top.
constexpr double kDecibelSlack = 0.05;

juce::String decibelText(double gain)
{
    if (! (gain > 0.0))
        return "-inf dB";
    double db = std::round(decibelsOf(gain) * 10.0) / 10.0;
    if (db == 0.0)
        db = 0.0; // no "-0.0"
    return (db > 0.0 ? "+" : "") + juce::String(db, 1) + " dB";
}

struct Number
{
    double value = 0.0;
    bool hasPoint = false;
};

// A plain decimal number and nothing else: an optional sign, digits and at
// most one point. Exponents, "nan" and "inf" are not numbers a musician types.
std::optional<Number> readNumber(const juce::String& text)
{
    const std::string s = text.trim().toStdString();
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    const std::size_t start = ! s.empty() && s[0] == '+' ? 1 : 0; // from_chars takes no plus sign
    int digits = 0;
    bool point = false;
    for (; i < s.size(); ++i)
    {
        if (s[i] >= '0' && s[i] <= '9')
            ++digits;
        else if (s[i] == '.' && ! point)
            point = true;
        else
            return std::nullopt;
    }
    if (digits == 0)
        return std::nullopt;
    // Not strtod: a host may have set a locale that reads a comma as the point.
    Number n { 0.0, point };
    if (std::from_chars(s.data() + start, s.data() + s.size(), n.value).ec != std::errc {})
        return std::nullopt; // too large for a double
    return n;
}

// Drops a unit at the end, in any case, with or without a space before it.
bool dropUnit(juce::String& text, const juce::String& unitText)
{
    if (! text.endsWithIgnoreCase(unitText))
        return false;
    text = text.dropLastCharacters(unitText.length()).trimEnd();
    return true;
}

bool isEffectEdit1NoteValue(const std::atomic<int>* type)
{
    return type != nullptr && dsp::isTempoSyncedDelay(type->load());
}

int noteIndexOfEdit(int edit)
{
    return dsp::delayNoteIndex(dsp::editFraction(static_cast<std::uint8_t>(std::clamp(edit, 0, 127))));
}
} // namespace

juce::String ValueText::label() const
{
    switch (display)
    {
        case Display::Bpm: return "bpm";
        case Display::Decibels: return "dB";
        default: return {};
    }
}

juce::String ValueText::text(float normalised) const
{
    const double n = unit(normalised);
    if (display == Display::Decibels)
        return decibelText(lo + n * (hi - lo));

    // The integer the setter would store for this value, or the step the
    // instrument rounds a float setting to when it plays it.
    int v = static_cast<int>(lo + std::nearbyint(n * (hi - lo)));
    if (onFromHalf)
        v = static_cast<int>(n >= 0.5 ? hi : lo);
    else if (ofFloat)
        v = static_cast<int>(std::nearbyint(lo + n * (hi - lo)));
    switch (display)
    {
        case Display::Bpm: return juce::String(v) + " bpm";
        case Display::Pan: return v < 0 ? "L" + juce::String(-v) : (v > 0 ? "R" + juce::String(v) : "C");
        case Display::OnOff: return v != 0 ? "On" : "Off";
        case Display::Named:
        {
            const auto at = static_cast<std::size_t>(v - static_cast<int>(lo));
            if (v >= static_cast<int>(lo) && at < names.size())
                return names[at];
            break;
        }
        case Display::EffectEdit1:
            if (isEffectEdit1NoteValue(effectType))
                return juce::String(dsp::kDelayNoteNames[noteIndexOfEdit(v)]) + " (" + juce::String(v) + ")";
            break;
        case Display::Integer:
            if (soundName)
                if (const auto name = soundName(v); name.isNotEmpty())
                    return juce::String(v) + " " + name;
            break;
        case Display::Decibels: break;
    }
    return juce::String(v);
}

std::optional<float> ValueText::valueFor(const juce::String& typed) const
{
    const bool decibels = display == Display::Decibels;
    if (! (hi > lo))
        return std::nullopt;
    auto ofStep = [this](double v) -> std::optional<float>
    {
        if (v < lo || v > hi)
            return std::nullopt;
        return static_cast<float>((v - lo) / (hi - lo));
    };

    juce::String s = typed.replace(juce::String(juce::CharPointer_UTF8("\xe2\x88\x92")), "-").trim(); // a typeset minus
    bool hasUnit = false;
    if (display == Display::Bpm)
        hasUnit = dropUnit(s, "bpm");
    if (decibels)
    {
        hasUnit = dropUnit(s, "db");
        if (s.equalsIgnoreCase("-inf") || s.equalsIgnoreCase("-infinity"))
            return lo > 0.0 ? std::nullopt : std::optional<float>(0.0f);
    }

    // The words each display writes.
    switch (display)
    {
        case Display::OnOff:
            if (s.equalsIgnoreCase("on"))
                return ofStep(hi);
            if (s.equalsIgnoreCase("off"))
                return ofStep(lo);
            break;
        case Display::Named:
            for (std::size_t i = 0; i < names.size(); ++i)
                if (s.equalsIgnoreCase(names[i]))
                    return ofStep(lo + static_cast<double>(i));
            break;
        case Display::Pan:
        {
            if (s.equalsIgnoreCase("c") || s.equalsIgnoreCase("centre") || s.equalsIgnoreCase("center"))
                return ofStep(0.0);
            const auto side = s.substring(0, 1).toLowerCase();
            if (side == "l" || side == "r")
            {
                const auto amount = readNumber(s.substring(1));
                const auto digits = s.substring(1).trim();
                if (! amount || amount->hasPoint || digits.startsWithChar('+') || digits.startsWithChar('-'))
                    return std::nullopt;
                return ofStep(side == "l" ? -amount->value : amount->value);
            }
            break;
        }
        case Display::EffectEdit1:
        {
            // "1/8 beat (20)" reads as its number; a note value alone as the
            // first edit that chooses it.
            if (s.endsWithChar(')') && s.containsChar('('))
            {
                const auto inner = s.fromLastOccurrenceOf("(", false, false).dropLastCharacters(1);
                const auto number = readNumber(inner);
                return number && ! number->hasPoint ? ofStep(number->value) : std::nullopt;
            }
            for (int i = 0; i < dsp::kDelayNoteValues; ++i)
            {
                const juce::String name = dsp::kDelayNoteNames[i];
                const auto fraction = name.upToFirstOccurrenceOf(" ", false, false);
                if (s.equalsIgnoreCase(name) || (fraction.containsChar('/') && s.equalsIgnoreCase(fraction)))
                    for (int edit = 0; edit <= 127; ++edit)
                        if (noteIndexOfEdit(edit) == i)
                            return ofStep(edit);
            }
            break;
        }
        case Display::Integer:
        case Display::Bpm:
        case Display::Decibels: break;
    }

    if (soundName && display == Display::Integer)
    {
        // "79 Kick 1" reads as its number; a name alone as the first number that has it.
        const auto lead = s.upToFirstOccurrenceOf(" ", false, false);
        if (s.containsChar(' ') && lead.isNotEmpty() && lead.containsOnly("0123456789"))
            s = lead;
        else if (! readNumber(s))
        {
            for (int v = static_cast<int>(lo); v <= static_cast<int>(hi); ++v)
                if (s.equalsIgnoreCase(soundName(v)))
                    return ofStep(v);
            return std::nullopt;
        }
    }

    const auto number = readNumber(s);
    if (! number)
        return std::nullopt;
    const double x = number->value;

    // The old text was the normalised value with a decimal point. It is still
    // read as such where the display could not have written that number.
    const double topDecibels = decibels ? decibelsOf(hi) + kDecibelSlack : 0.0;
    const bool couldBeDisplayed = decibels && x <= topDecibels && (lo <= 0.0 || x >= decibelsOf(lo));
    if (! hasUnit && number->hasPoint && x >= 0.0 && x <= 1.0 && ! couldBeDisplayed)
        return static_cast<float>(x);

    if (decibels)
    {
        if (x > topDecibels)
            return std::nullopt;
        const double gain = std::min(std::pow(10.0, x / 20.0), hi);
        if (gain < lo)
            return std::nullopt;
        return static_cast<float>((gain - lo) / (hi - lo));
    }
    return ofStep(std::nearbyint(x));
}

ValueText valueTextOf(const SettingDeclaration& d, Settings& settings, int index)
{
    ValueText t;
    t.display = d.display;
    t.names = d.valueNames;
    switch (d.type)
    {
        case SettingType::Bool:
            t.display = Display::OnOff;
            t.onFromHalf = true;
            break;
        case SettingType::Int:
            t.lo = d.min;
            t.hi = d.max;
            break;
        case SettingType::Float:
            t.lo = d.display == Display::Decibels ? d.min : d.displayMin;
            t.hi = d.display == Display::Decibels ? d.max : d.displayMax;
            t.ofFloat = true;
            break;
    }
    if (t.display == Display::EffectEdit1)
        t.effectType = &declared::fxType.intAt(settings, index);
    return t;
}

ValueText valueTextOf(const synth::ParameterSpec& spec)
{
    ValueText t;
    switch (spec.display)
    {
        case synth::ParameterDisplay::Integer: t.display = Display::Integer; break;
        case synth::ParameterDisplay::Pan: t.display = Display::Pan; break;
        case synth::ParameterDisplay::OnOff: t.display = Display::OnOff; break;
        case synth::ParameterDisplay::Named: t.display = Display::Named; break;
    }
    t.names = spec.valueNames;
    t.lo = spec.min;
    t.hi = spec.max;
    return t;
}
} // namespace kiv::plugin
