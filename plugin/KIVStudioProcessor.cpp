#include "plugin/KIVStudioProcessor.h"

#include "dsp/EffectTail.h"
#include "integration/MainEditor.h"

#include <algorithm>

const juce::String KIVStudioProcessor::getName() const { return "KIV Studio"; }

juce::AudioProcessorEditor* KIVStudioProcessor::createEditor() { return new kiv::integration::MainEditor(*this); }

bool KIVStudioProcessor::isBusesLayoutSupported(const BusesLayout& layouts) const
{
    const auto stereo = juce::AudioChannelSet::stereo();
    if (layouts.getMainOutputChannelSet() != stereo)
        return false;

    const auto input = layouts.getMainInputChannelSet();
    if (! input.isDisabled() && input != juce::AudioChannelSet::mono())
        return false;

    if (layouts.outputBuses.size() > 1)
    {
        const auto second = layouts.getChannelSet(false, 1);
        if (! second.isDisabled() && second != stereo)
            return false;
    }
    return true;
}

double KIVStudioProcessor::getTailLengthSeconds() const
{
    const int tempo = settings.bpm.load();
    if (tempo < 20 || tempo > 300)
        return 0.0;

    std::array<kiv::dsp::EffectSettings, kiv::core::kEffects> fx {};
    for (int i = 0; i < kiv::core::kEffects; ++i)
        fx[static_cast<std::size_t>(i)] = settings.effectSettings(i);
    const double effects = kiv::dsp::effectChainTailSeconds(fx, settings.chain12.load(), settings.chain23.load(),
                                                            static_cast<double>(tempo), -60.0);
    return std::max(effects + 22.0 + 0.1, 2.0);
}

std::unique_ptr<kiv::seq::Store> KIVStudioProcessor::copyPatternStore() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return kiv::seq::cloneStore(*store);
}
