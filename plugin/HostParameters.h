#pragma once

#include "plugin/HostParameterText.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <limits>
#include <vector>

class KIVStudioProcessor;

// One automatable parameter as the host sees it. It holds no value of its own:
// a getter and a setter bind it to a processor setting that the panel edits
// too, and values cross the host boundary normalised to 0..1. Its text shows
// the value as the instrument holds it (tempo in bpm, pan as L/C/R, names).
class KIVHostParameter : public juce::AudioProcessorParameterWithID
{
public:
    using Getter = std::function<float()>;
    using Setter = std::function<void(float)>;

    // The default is the bound setting's value at this moment.
    KIVHostParameter(const juce::String& id, const juce::String& name, int numSteps, Getter getter, Setter setter,
                     kiv::plugin::ValueText valueText);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override;
    int getNumSteps() const override;
    bool isDiscrete() const override;
    juce::String getLabel() const override;
    juce::String getText(float normalisedValue, int maximumStringLength) const override;
    // A text that is not understood gives the current value, so nothing changes.
    float getValueForText(const juce::String& text) const override;

    const Getter getter;
    const Setter setter;
    const float defaultValue;
    const int numSteps; // 0: continuous
    const kiv::plugin::ValueText valueText;

    // The value last set by the host or sent to it. The host's automation
    // thread and the message thread both touch it.
    std::atomic<float> lastValue;
    // What the host believes the value is: the value it last set, or the one
    // it was last told. When a setting narrows what the host set (a synth
    // part's wave or edit outside its mode's range), the held value differs
    // from it and the host is told the held value from the message thread.
    std::atomic<float> hostView;
    std::atomic<bool> heldDiffersFromHost { false };
    // The narrowed host value last answered (NaN: none since the host last set
    // a value that was taken as it is): automation repeating it is answered
    // once, not on every pass of the update timer.
    std::atomic<float> answeredHostValue { std::numeric_limits<float>::quiet_NaN() };

    // Change-gesture state of the panel notification (message thread only).
    bool inGesture = false;
    int quietCount = 0;
};

// Creates the 287 host parameters in their fixed order, adds each to the
// processor (which owns them) and returns them, non-owning, in that order.
// Called once, after the store and the songs are published.
std::vector<KIVHostParameter*> registerHostParameters(KIVStudioProcessor& processor);

// Reports panel changes to the host, wrapping each run of changes in one
// gesture that ends on the fourth consecutive call without a change.
// Message thread (the editor's timer).
void notifyHostParametersFromUi(const std::vector<KIVHostParameter*>& parameters);
// Ends every change gesture still open (the editor closing), so the host is
// never left with a control it believes is still being touched.
void endHostParameterGestures(const std::vector<KIVHostParameter*>& parameters);

// After a state restore: tells the host the value of every parameter that the
// restore changed, so its automation lanes and generic editor show what the
// instrument now holds (without a change gesture). Message thread.
void announceRestoredHostParameters(const std::vector<KIVHostParameter*>& parameters);

// Tells the host the value each parameter really holds where the setting
// narrowed the value the host set, without a change gesture, so that what the
// host shows and automates is what plays. Message thread (the processor's
// update timer); host automation itself is never sent back.
void announceNarrowedHostParameters(const std::vector<KIVHostParameter*>& parameters);
// Whether a parameter holding `held` shows a different value than `host`,
// beyond the rounding to the parameter's steps.
bool heldValueDiffers(const KIVHostParameter& parameter, float held, float host);
