// The 287 host parameters in the order a host lists them, with their bindings
// to the processor's settings. IDs and order are what saved host projects and
// automation refer to, so neither may change.
#include "plugin/HostParameters.h"
#include "plugin/KIVStudioProcessor.h"
#include "core/SettingTable.h"

#include <algorithm>

#include <cmath>

namespace
{
using kiv::synth::Parameter;

// Panel and host values meet by rounding to nearest, ties to even.
int roundToInt(double value) { return static_cast<int>(std::nearbyint(value)); }

class Registrar
{
public:
    explicit Registrar(KIVStudioProcessor& p) : processor(p) { }

    // A declared setting, bound over its declared range.
    void addDeclared(const kiv::core::SettingDeclaration& d, int index, const juce::String& id,
                     const juce::String& name)
    {
        auto& settings = processor.settings;
        auto text = kiv::plugin::valueTextOf(d, settings, index);
        if (&d == &kiv::core::declared::sample && namesInValueText())
        {
            const auto& owner = processor;
            text.soundName = [&owner](int slot) { return owner.drumSlotName(slot); };
        }
        const float min = static_cast<float>(d.min);
        const float max = static_cast<float>(d.max);
        switch (d.type)
        {
            case kiv::core::SettingType::Float:
            {
                auto& setting = d.floatAt(settings, index);
                add(
                    id, name, 0, [&setting, min, max] { return (setting.load() - min) / (max - min); },
                    [&setting, min, max](float n) { setting.exchange(min + n * (max - min)); }, text);
                break;
            }
            case kiv::core::SettingType::Int:
            {
                auto& setting = d.intAt(settings, index);
                const int lo = static_cast<int>(d.min);
                const int hi = static_cast<int>(d.max);
                add(
                    id, name, hi - lo + 1,
                    [&setting, lo, hi]
                    { return static_cast<float>(setting.load() - lo) / static_cast<float>(hi - lo); },
                    [&setting, lo, hi](float n)
                    { setting.exchange(lo + roundToInt(static_cast<double>(n) * (hi - lo))); },
                    text);
                break;
            }
            case kiv::core::SettingType::Bool:
            {
                auto& setting = d.boolAt(settings, index);
                add(
                    id, name, 2, [&setting] { return setting.load() ? 1.0f : 0.0f; },
                    [&setting](float n) { setting.exchange(n >= 0.5f); }, text);
                break;
            }
        }
    }

    // Synth parts take their widest range; setSynthParameter narrows it by mode.
    void addSynth(const juce::String& id, const juce::String& name, int part, int parameter)
    {
        const auto& spec = kiv::synth::parameterSpecs[static_cast<std::size_t>(parameter)];
        const int min = spec.min;
        const int max = spec.max;
        const int index = part - kiv::core::kFirstSynthPart;
        auto& owner = processor;
        auto text = kiv::plugin::valueTextOf(spec);
        if (parameter == static_cast<int>(Parameter::Wave) && namesInValueText())
            text.soundName = [&owner, index](int wave)
            {
                // Only the PCM modes play waves of the PCM folder.
                const int mode = owner.synthParts.get(index, Parameter::Mode);
                return kiv::synth::bounds(Parameter::Wave, mode).min >= 1 ? owner.pcmWaveName(wave) : juce::String();
            };
        add(
            id, name, max - min + 1,
            [&owner, index, parameter, min, max]
            {
                const int raw = owner.synthParts.get(index, static_cast<Parameter>(parameter));
                return static_cast<float>(raw - min) / static_cast<float>(max - min);
            },
            [&owner, part, parameter, min, max](float n)
            { owner.setSynthParameter(part, parameter, min + roundToInt(static_cast<double>(max - min) * n)); },
            text);
    }

    // Moves the list out, so it is called once, after the last add.
    std::vector<KIVHostParameter*> take() { return std::move(list); }

private:
    // An LV2 host reads value texts once, from the bundle's description, which
    // the build writes while the factory kit may or may not have loaded: there
    // the waves keep their numbers, the same on every build and for every kit.
    bool namesInValueText() const { return processor.wrapperType != juce::AudioProcessor::wrapperType_LV2; }

    void add(const juce::String& id, const juce::String& name, int steps, KIVHostParameter::Getter getter,
             KIVHostParameter::Setter setter, const kiv::plugin::ValueText& text)
    {
        // The constructor calls the getter at once and keeps the result as the default, so the
        // settings must hold their starting values by now. addParameter passes ownership to the
        // processor; the list only keeps a plain pointer.
        auto* parameter = new KIVHostParameter(id, name, steps, std::move(getter), std::move(setter), text);
        processor.addParameter(parameter);
        list.push_back(parameter);
    }

    KIVStudioProcessor& processor;
    std::vector<KIVHostParameter*> list;
};

using kiv::core::SettingDeclaration;
using kiv::core::SettingGroup;

// The declared host parameters of the given groups, in their host order.
std::vector<const SettingDeclaration*> hostParametersOf(std::initializer_list<SettingGroup> groups)
{
    std::vector<const SettingDeclaration*> out;
    for (const auto* d : kiv::core::settingTable())
        if (d->hostId != nullptr && std::find(groups.begin(), groups.end(), d->group) != groups.end())
            out.push_back(d);
    std::stable_sort(out.begin(), out.end(),
                     [](const SettingDeclaration* a, const SettingDeclaration* b)
                     { return a->hostOrder < b->hostOrder; });
    return out;
}

// The spec's name becomes part of the saved ID, so renaming a synth parameter or moving it within
// parameterSpecs changes what host projects refer to.
void addSynthSound(Registrar& r, int part, const juce::String& id, const juce::String& name)
{
    for (int k = 0; k < kiv::synth::parameterCount; ++k)
    {
        const juce::String suffix = kiv::synth::parameterSpecs[static_cast<std::size_t>(k)].name;
        r.addSynth(id + suffix, name + suffix, part, k);
    }
}
} // namespace

std::vector<KIVHostParameter*> registerHostParameters(KIVStudioProcessor& processor)
{
    Registrar r(processor);
    for (const auto* d : hostParametersOf({ SettingGroup::Root }))
        r.addDeclared(*d, 0, d->hostId, d->hostName);

    const auto effects = hostParametersOf({ SettingGroup::Effect });
    for (int n = 1; n <= kiv::core::kEffects; ++n)
        for (const auto* d : effects)
            r.addDeclared(*d, n - 1, "fx" + juce::String(n) + d->hostId, "FX " + juce::String(n) + " " + d->hostName);
    for (const auto* d : hostParametersOf({ SettingGroup::EffectState }))
        r.addDeclared(*d, 0, d->hostId, d->hostName);

    // Each part: its mixer, then a drum part's sound or a synth part's patch.
    const auto partParameters = hostParametersOf({ SettingGroup::Part, SettingGroup::DrumPart, SettingGroup::Route });
    for (int part = 0; part < kiv::core::kParts; ++part)
    {
        const bool drum = part < kiv::core::kDrumParts;
        const int number = drum ? part + 1 : part - kiv::core::kFirstSynthPart + 1;
        const juce::String id = (drum ? "drum" : "synth") + juce::String(number);
        const juce::String name = (drum ? "Drum " : "Synth ") + juce::String(number) + " ";
        for (const auto* d : partParameters)
            if (drum || (! d->hostDrumOnly && d->group != SettingGroup::DrumPart))
                r.addDeclared(*d, part, id + d->hostId, name + d->hostName);
        if (! drum)
            addSynthSound(r, part, id, name);
    }
    return r.take();
}
