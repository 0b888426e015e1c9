/*
 * Tells the popup over a panel knob how many steps the knob has, where its default lies on a 0..1
 * scale and what text to show. knobScale() reads the knob's current value and returns at the first
 * case that fits: settings outside the selected part, the accent level, the value dial, a mapped
 * synth parameter, then a drum part's setting. Knobs backed by a declaration take their scale from
 * it through ofSetting(), while the dial and synth parameters pass a step count to ofSteps(). A
 * knob that no case claims gets an empty KnobScale.
 */
#pragma once

// Steps, defaults and value texts of the integrated model's knobs, taken from
// the declarations of the settings and synth parameters they edit; included
// by IntegratedModel.h.

#include "core/SettingTable.h"
#include "plugin/HostParameterText.h"
#include "synth/PartState.h"

namespace kiv::integration
{
namespace knobscale
{
// A declared setting's steps (its integers, or the integers a float shows as)
// and normalised default, with its text at the current value.
inline ui::KnobScale ofSetting(const core::SettingDeclaration& d, core::Settings& settings, int copy, float value)
{
    ui::KnobScale k;
    const double span = d.max - d.min;
    if (d.type == core::SettingType::Int)
    {
        // Steps count the moves between values, not the values: a range of 0..127 gives 127 steps
        // for 128 positions.
        k.steps = static_cast<int>(span);
        k.continuous = false;
    }
    else if (d.type == core::SettingType::Bool)
    {
        k.steps = 1;
        k.continuous = false;
    }
    else if (d.displayMax > d.displayMin)
        k.steps = d.displayMax - d.displayMin;
    // Keeps at least one step even when the declared range is empty.
    k.steps = std::max(k.steps, 1);
    // The default is mapped to 0..1, so with min -64, max 63 and default 0 it lands on 64 / 127,
    // about 0.504. An empty range skips this, which avoids dividing by zero.
    if (span > 0.0)
        k.defaultValue = static_cast<float>((d.defaultFor(copy) - d.min) / span);
    // A plain 0..1 float (the ribbon, the slider) reads best as the panel's percentage.
    const bool plainFloat =
        d.type == core::SettingType::Float && d.displayMax <= d.displayMin && d.display != core::Display::Decibels;
    if (! plainFloat)
        k.text = plugin::valueTextOf(d, settings, copy).text(value);
    return k;
}

// A fixed number of integer steps without a default.
inline ui::KnobScale ofSteps(int steps, juce::String text = {})
{
    ui::KnobScale k;
    // A count of 0 is possible, for example from a song with a single position, and is raised to
    // 1.
    k.steps = std::max(steps, 1);
    k.continuous = false;
    k.text = std::move(text);
    return k;
}
} // namespace knobscale

template <typename Processor>
ui::KnobScale IntegratedModel<Processor>::knobScale(Control control, int index) const
{
    namespace d = core::declared;
    using knobscale::ofSetting;
    using knobscale::ofSteps;
    auto& s = processor.settings;
    const float v = value(control, index);
    const int part = selectedPart();
    const int slot = effectSlot();

    // These knobs do the same thing whichever part is selected, so they are settled first. Effect
    // knobs pass the effect slot as the copy to read; the others pass 0.
    switch (control)
    {
        case Control::MasterVolume: return ofSetting(d::master, s, 0, v);
        case Control::TubeGain: return ofSetting(d::tube, s, 0, v);
        case Control::AudioInLevel: return ofSetting(d::audioInputLevel, s, 0, v);
        case Control::Ribbon: return ofSetting(d::arpRibbonPosition, s, 0, v);
        case Control::Arpeggiator: return ofSetting(d::arpSliderPosition, s, 0, v);
        case Control::EffectType: return ofSetting(d::fxType, s, slot, v);
        case Control::FxEdit1: return ofSetting(d::fxEdit1, s, slot, v);
        case Control::FxEdit2: return ofSetting(d::fxEdit2, s, slot, v);
        default: break;
    }
    // While an accent is selected the Level knob edits the accent: 14 is the drum accent and any
    // other non-negative value the synth accent. The part cases further down all require a
    // negative accentSelection.
    if (control == Control::Level && accentSelection >= 0)
        return ofSetting(accentSelection == 14 ? d::drumAccentLevel : d::synthAccentLevel, s, 0, v);

    if (control == Control::Value)
    {
        // The display already shows what the dial sets; the popup repeats it.
        const auto snap = snapshot();
        const auto text = snap.line2;
        if (globalMode)
        {
            // Indexed by globalItem in the order snapshot() names the items. The metronome's 5
            // steps cover its six modes, and the on/off items need one step.
            static constexpr int globalSteps[] = { 5, 100, 1, 1 };
            return ofSteps(globalSteps[std::clamp(globalItem, 0, 3)], text);
        }
        if (mode() == ui::ModeMidi)
        {
            // Same order as detail::midiItemName(): three clock modes make 2 steps, sixteen
            // channels make 15, and the on/off items make 1.
            static constexpr int midiSteps[] = { 2, 15, 1, 1, 1, 1, 24 };
            return ofSteps(midiSteps[std::clamp(midiItem, 0, 6)], text);
        }
        if (soloHeld && ! s.songMode.load())
            return ofSteps(48, text);
        // Positions count from 0, so a song of 12 positions has 11 steps.
        if (s.songMode.load())
            return ofSteps(processor.currentSongPositionCount() - 1, text);
        if (keyboard && synthSelected())
            return ofSteps(30, text);
        if (stepEdit && synthSelected())
            return ofSteps(secondValue ? 12775 : 127, text);
        if (motionEdit != 0)
            return ofSteps(127, text);
        if (! fallback.partEditShown())
            return ofSteps(fallback.lengthShown() ? 7 : 280, text);
        if (fallback.partEditPage() == 0 && drumSelected())
            return ofSteps(206, text);
        return ofSteps(127, text);
    }

    const auto mapping = synthParameter(control);
    if (synthSelected() && mapping.mapped && accentSelection < 0)
    {
        const auto parameter = static_cast<synth::Parameter>(mapping.parameter);
        // The limits depend on the part's current Mode, so the same knob can change its range when
        // the mode changes. Synth parts start at 9, hence part - 9.
        const auto range = synth::bounds(parameter, processor.synthParts.get(part - 9, synth::Parameter::Mode));
        auto k = ofSteps(range.max - range.min, plugin::valueTextOf(range).text(v));
        const int preset = synth::PartState::defaultValues()[static_cast<std::size_t>(mapping.parameter)];
        // The preset is clamped because it may lie outside the range of the current mode; with a
        // range of 0..3, a preset of 64 would become 3 and the default 1.0. A range of one value
        // has no default to compute.
        if (range.max > range.min)
            k.defaultValue = static_cast<float>(std::clamp(preset, range.min, range.max) - range.min)
                             / static_cast<float>(range.max - range.min);
        return k;
    }
    if (drumSelected() && accentSelection < 0)
    {
        switch (control)
        {
            case Control::PitchGlide: return ofSetting(d::pitch, s, part, v);
            case Control::Pan: return ofSetting(d::pan, s, part, v);
            case Control::Level: return ofSetting(d::level, s, part, v);
            case Control::EgTime: return ofSetting(d::drumEgTime, s, part, v);
            case Control::ModSpeed: return ofSetting(d::drumModSpeed, s, part, v);
            case Control::ModDepth: return ofSetting(d::drumModDepth, s, part, v);
            default: break;
        }
    }
    return {};
}
} // namespace kiv::integration
