/*
 * Answers the host's questions about the instrument (name, editor, bus layouts, tail length) and
 * hands out a copy of the pattern store and the state of a part's own output. None of these
 * methods changes a setting or the store.
 */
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

    // The input may be off, but when it is on it must be mono.
    const auto input = layouts.getMainInputChannelSet();
    if (! input.isDisabled() && input != juce::AudioChannelSet::mono())
        return false;

    // Every output beside Main (Individual 3/4 and the parts' own) is off or stereo.
    for (int bus = 1; bus < layouts.outputBuses.size(); ++bus)
    {
        const auto set = layouts.getChannelSet(false, bus);
        if (! set.isDisabled() && set != stereo)
            return false;
    }
    return true;
}

double KIVStudioProcessor::getTailLengthSeconds() const
{
    // Read once, so that the range check and the tail calculation use the same tempo.
    const int tempo = settings.bpm.load();
    if (tempo < 20 || tempo > 300)
        return 0.0;

    std::array<kiv::dsp::EffectSettings, kiv::core::kEffects> fx {};
    for (int i = 0; i < kiv::core::kEffects; ++i)
        fx[static_cast<std::size_t>(i)] = settings.effectSettings(i);
    const double effects = kiv::dsp::effectChainTailSeconds(fx, settings.chain12.load(), settings.chain23.load(),
                                                            static_cast<double>(tempo), -60.0);
    // An effect tail of 3 s gives 3 + 22 + 0.1 = 25.1 s.
    return std::max(effects + 22.0 + 0.1, 2.0);
}

std::unique_ptr<kiv::seq::Store> KIVStudioProcessor::copyPatternStore() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    // The copy is finished before the lock is released, so no edit made under that lock can land
    // halfway through it.
    return kiv::seq::cloneStore(*store);
}

bool KIVStudioProcessor::ownOutputEnabled(int part) const
{
    // Part -1 would otherwise reach bus 1, which belongs to no part.
    if (part < 0 || part >= kiv::core::kParts)
        return false;
    const auto* bus = getBus(false, kFirstOwnOutputBus + part);
    return bus != nullptr && bus->isEnabled();
}
