#pragma once

#include "core/SettingTable.h"
#include "synth/Parameter.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <optional>
#include <span>

namespace kiv::plugin
{
// How one host parameter's normalised value reads as text, and how a typed
// text reads back. Built from the declaration that also gives the range, so
// the text always shows what the instrument stores.
struct ValueText
{
    core::Display display = core::Display::Integer;
    std::span<const char* const> names {};
    // Decibels: the gains that 0 and 1 stand for. Every other display: the
    // integers that 0 and 1 stand for, a value rounding between them.
    double lo = 0.0;
    double hi = 1.0;
    bool onFromHalf = false; // a bool setting: on from 0.5 up, as its setter stores it
    bool ofFloat = false; // a float setting, rounded to its steps where the instrument uses it
    const std::atomic<int>* effectType = nullptr; // EffectEdit1: the slot's effect type
    // A wave or slot parameter: the name of the sound a number picks, empty when
    // it has none (its folder names none, or the number picks no sound now).
    // Shown after the number ("79 Kick 1"); may be called on any thread.
    std::function<juce::String(int)> soundName;

    juce::String text(float normalised) const;
    // The normalised value the text stands for; nothing when the text is not
    // understood or lies outside the range.
    std::optional<float> valueFor(const juce::String& text) const;
    // The unit, where there is one.
    juce::String label() const;
};

// Copy `index` of a declared setting.
ValueText valueTextOf(const core::SettingDeclaration& d, core::Settings& settings, int index);
// A synth part's sound parameter, over its widest range.
ValueText valueTextOf(const synth::ParameterSpec& spec);
} // namespace kiv::plugin
