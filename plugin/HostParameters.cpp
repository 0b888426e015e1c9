// The host parameter itself and the notification of panel changes to the host.
#include "plugin/HostParameters.h"

#include <algorithm>
#include <cmath>

namespace
{
// A broken number (NaN) counts as 0 rather than travelling on to the host.
float clampUnit(float value)
{
    if (std::isnan(value))
        return 0.0f;
    return std::clamp(value, 0.0f, 1.0f);
}

constexpr float kChangeThreshold = 0.0001f;
constexpr int kQuietCallsBeforeEnd = 2; // the gesture ends on the call after this many quiet ones
} // namespace

KIVHostParameter::KIVHostParameter(const juce::String& id, const juce::String& displayName, int steps, Getter get,
                                   Setter set, kiv::plugin::ValueText text)
    : juce::AudioProcessorParameterWithID(juce::ParameterID { id, 1 }, displayName),
      getter(std::move(get)),
      setter(std::move(set)),
      defaultValue(clampUnit(getter())),
      numSteps(steps),
      valueText(std::move(text)),
      lastValue(defaultValue),
      hostView(defaultValue)
{
}

float KIVHostParameter::getValue() const { return clampUnit(getter()); }

void KIVHostParameter::setValue(float newValue)
{
    // A NaN from a host would become an undefined integer or a NaN gain.
    if (std::isnan(newValue))
        return;
    const float asked = clampUnit(newValue);
    setter(asked);
    // Keep what the setting really holds (an int setting rounds), so that host
    // automation is not mistaken for a panel change and sent back.
    const float held = getValue();
    lastValue.store(held);
    hostView.store(asked);
    // May run on the audio thread: the host hears of a narrowed value later,
    // from the message thread.
    if (! heldValueDiffers(*this, held, asked))
        answeredHostValue.store(std::numeric_limits<float>::quiet_NaN());
    else if (asked != answeredHostValue.load())
        heldDiffersFromHost.store(true);
}

float KIVHostParameter::getDefaultValue() const { return defaultValue; }

int KIVHostParameter::getNumSteps() const
{
    return numSteps > 0 ? numSteps : juce::AudioProcessor::getDefaultNumParameterSteps();
}

bool KIVHostParameter::isDiscrete() const { return numSteps > 0; }

juce::String KIVHostParameter::getLabel() const { return valueText.label(); }

juce::String KIVHostParameter::getText(float normalisedValue, int) const { return valueText.text(normalisedValue); }

float KIVHostParameter::getValueForText(const juce::String& text) const
{
    const auto value = valueText.valueFor(text);
    return value ? clampUnit(*value) : getValue();
}

void notifyHostParametersFromUi(const std::vector<KIVHostParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;
        const float x = parameter->getValue();
        if (std::abs(x - parameter->lastValue.load()) > kChangeThreshold)
        {
            if (! parameter->inGesture)
            {
                parameter->beginChangeGesture();
                parameter->inGesture = true;
            }
            parameter->setValueNotifyingHost(x);
            parameter->quietCount = 0;
        }
        else if (parameter->inGesture)
        {
            if (parameter->quietCount > kQuietCallsBeforeEnd)
            {
                parameter->endChangeGesture();
                parameter->inGesture = false;
            }
            ++parameter->quietCount;
        }
    }
}

void endHostParameterGestures(const std::vector<KIVHostParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        if (parameter == nullptr || ! parameter->inGesture)
            continue;
        parameter->endChangeGesture();
        parameter->inGesture = false;
        parameter->quietCount = 0;
    }
}

void announceRestoredHostParameters(const std::vector<KIVHostParameter*>& parameters)
{
    for (auto* parameter : parameters)
    {
        if (parameter == nullptr)
            continue;
        const float x = parameter->getValue();
        if (std::abs(x - parameter->lastValue.load()) <= kChangeThreshold)
            continue;
        // Not a gesture and not an edit: the host only learns the value it
        // now holds, as a state restore sets it.
        parameter->lastValue.store(x);
        parameter->hostView.store(x);
        parameter->sendValueChangedMessageToListeners(x);
    }
}
