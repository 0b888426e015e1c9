// The 287 host parameters in the order a host lists them, with their bindings
// to the processor's settings. IDs and order are what saved host projects and
// automation refer to, so neither may change.
#include "plugin/HostParameters.h"
#include "plugin/KIVStudioProcessor.h"

#include <cmath>

namespace
{
using kiv::synth::Parameter;

// Panel and host values meet by rounding to nearest, ties to even.
int roundToInt(double value)
{
    return static_cast<int>(std::nearbyint(value));
}

class Registrar
{
public:
    explicit Registrar(KIVStudioProcessor& p) : processor(p) {}

    void addFloat(const juce::String& id, const juce::String& name, std::atomic<float>& setting, float min,
                  float max)
    {
        add(id, name, 0, [&setting, min, max] { return (setting.load() - min) / (max - min); },
            [&setting, min, max](float n) { setting.exchange(min + n * (max - min)); });
    }

    void addInt(const juce::String& id, const juce::String& name, std::atomic<int>& setting, int min, int max)
    {
        add(id, name, max - min + 1,
            [&setting, min, max] { return static_cast<float>(setting.load() - min) / static_cast<float>(max - min); },
            [&setting, min, max](float n) { setting.exchange(min + roundToInt(static_cast<double>(n) * (max - min))); });
    }

    void addBool(const juce::String& id, const juce::String& name, std::atomic<bool>& setting)
    {
        add(id, name, 2, [&setting] { return setting.load() ? 1.0f : 0.0f; },
            [&setting](float n) { setting.exchange(n >= 0.5f); });
    }

    // Synth parts take their widest range; setSynthParameter narrows it by mode.
    void addSynth(const juce::String& id, const juce::String& name, int part, int parameter)
    {
        const auto& spec = kiv::synth::parameterSpecs[static_cast<std::size_t>(parameter)];
        const int min = spec.min;
        const int max = spec.max;
        const int index = part - kiv::plugin::kFirstSynthPart;
        auto& owner = processor;
        add(id, name, max - min + 1,
            [&owner, index, parameter, min, max] {
                const int raw = owner.synthParts.get(index, static_cast<Parameter>(parameter));
                return static_cast<float>(raw - min) / static_cast<float>(max - min);
            },
            [&owner, part, parameter, min, max](float n) {
                owner.setSynthParameter(part, parameter, min + roundToInt(static_cast<double>(max - min) * n));
            });
    }

    std::vector<KIVHostParameter*> take() { return std::move(list); }

private:
    void add(const juce::String& id, const juce::String& name, int steps, KIVHostParameter::Getter getter,
             KIVHostParameter::Setter setter)
    {
        auto* parameter = new KIVHostParameter(id, name, steps, std::move(getter), std::move(setter));
        processor.addParameter(parameter);
        list.push_back(parameter);
    }

    KIVStudioProcessor& processor;
    std::vector<KIVHostParameter*> list;
};

void addGlobals(Registrar& r, kiv::plugin::Settings& s)
{
    r.addFloat("master", "Master Volume", s.master, 0.0f, 1.0f);
    r.addFloat("tubeGain", "Tube Gain", s.tube, 0.0f, 1.0f);
    r.addFloat("audioInputLevel", "Audio Input Level", s.audioInputLevel, 0.0f, 2.0f);
    r.addBool("audioInThru", "Audio Input Thru", s.audioInThru);
    r.addInt("tempo", "Tempo", s.bpm, 20, 300);
    r.addInt("drumAccentLevel", "Drum Accent Level", s.drumAccentLevel, 0, 127);
    r.addInt("synthAccentLevel", "Synth Accent Level", s.synthAccentLevel, 0, 127);
}

void addEffects(Registrar& r, kiv::plugin::Settings& s)
{
    for (int n = 1; n <= kiv::plugin::kEffects; ++n)
    {
        const auto slot = static_cast<std::size_t>(n - 1);
        const juce::String id = "fx" + juce::String(n);
        const juce::String name = "FX " + juce::String(n) + " ";
        r.addInt(id + "Type", name + "Type", s.fxType[slot], 0, 15);
        r.addInt(id + "Edit1", name + "Edit 1", s.fxEdit1[slot], 0, 127);
        r.addInt(id + "Edit2", name + "Edit 2", s.fxEdit2[slot], 0, 127);
    }
    r.addBool("fxChain12", "FX Chain 1-2", s.chain12);
    r.addBool("fxChain23", "FX Chain 2-3", s.chain23);
}

void addMixer(Registrar& r, kiv::plugin::Settings& s, int part, const juce::String& id, const juce::String& name)
{
    const auto p = static_cast<std::size_t>(part);
    if (part < kiv::plugin::kDrumParts)
    {
        r.addFloat(id + "Level", name + "Level", s.level[p], 0.0f, 1.0f);
        r.addFloat(id + "Pan", name + "Pan", s.pan[p], -1.0f, 1.0f);
    }
    r.addBool(id + "Mute", name + "Mute", s.mute[p]);
    r.addBool(id + "Solo", name + "Solo", s.solo[p]);
    r.addInt(id + "FxSelect", name + "FX Select", s.select[p], 0, 2);
    r.addBool(id + "FxSend", name + "FX Send", s.send[p]);
}

void addDrumSound(Registrar& r, kiv::plugin::Settings& s, int part, const juce::String& id,
                  const juce::String& name)
{
    const auto p = static_cast<std::size_t>(part);
    r.addInt(id + "Wave", name + "Wave", s.sample[p], 1, kiv::plugin::kSamples);
    r.addFloat(id + "Pitch", name + "Pitch", s.pitch[p], 0.0f, 1.0f);
    r.addInt(id + "EgTime", name + "EG Time", s.drumEgTime[p], 0, 127);
    r.addInt(id + "AmpEg", name + "Amp EG", s.drumAmpEg[p], 0, 1);
    r.addBool(id + "Accent", name + "Accent", s.drumAccentEnabled[p]);
    r.addInt(id + "ModType", name + "Mod Type", s.drumModType[p], 0, 4);
    r.addInt(id + "ModDest", name + "Mod Dest", s.drumModDest[p], 0, 2);
    r.addInt(id + "ModSpeed", name + "Mod Speed", s.drumModSpeed[p], 0, 127);
    r.addInt(id + "ModDepth", name + "Mod Depth", s.drumModDepth[p], -63, 63);
    r.addBool(id + "ModSync", name + "Mod Sync", s.drumModBpmSync[p]);
}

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
    auto& s = processor.settings;
    Registrar r(processor);
    addGlobals(r, s);
    addEffects(r, s);

    for (int part = 0; part < kiv::plugin::kParts; ++part)
    {
        const bool drum = part < kiv::plugin::kDrumParts;
        const int number = drum ? part + 1 : part - kiv::plugin::kFirstSynthPart + 1;
        const juce::String id = (drum ? "drum" : "synth") + juce::String(number);
        const juce::String name = (drum ? "Drum " : "Synth ") + juce::String(number) + " ";
        addMixer(r, s, part, id, name);
        if (drum)
            addDrumSound(r, s, part, id, name);
        else
            addSynthSound(r, part, id, name);
    }
    return r.take();
}
