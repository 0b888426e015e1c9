#include "plugin/KIVStudioProcessor.h"

#if __has_include("dsp/EffectTail.h")
#include "dsp/EffectTail.h"
#define KIV_HAVE_TAIL 1
#endif
#include "integration/MainEditor.h"

#include <algorithm>

const juce::String KIVStudioProcessor::getName() const
{
    return "KIV Studio";
}

juce::AudioProcessorEditor* KIVStudioProcessor::createEditor()
{
    return new kiv::integration::MainEditor(*this);
}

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

    double tails[kiv::plugin::kEffects] {};
    for (int i = 0; i < kiv::plugin::kEffects; ++i)
    {
#if KIV_HAVE_TAIL
        kiv::dsp::EffectSettings fx;
        fx.type = static_cast<std::uint8_t>(std::clamp(settings.fxType[i].load(), 0, 15));
        fx.edit1 = static_cast<std::uint8_t>(std::clamp(settings.fxEdit1[i].load(), 0, 127));
        fx.edit2 = static_cast<std::uint8_t>(std::clamp(settings.fxEdit2[i].load(), 0, 127));
        tails[i] = kiv::dsp::effectTailSeconds(fx, static_cast<double>(tempo), -60.0);
#else
        tails[i] = 0.0;
#endif
    }

    // A chained effect's tail runs on through the next unit.
    const bool chain12 = settings.chain12.load();
    const bool chain23 = settings.chain23.load();
    const double a1 = chain12 ? 0.0 : tails[0];
    const double t2 = tails[1] + (chain12 ? tails[0] : 0.0);
    const double a2 = chain23 ? 0.0 : t2;
    const double t3 = tails[2] + (chain23 ? t2 : 0.0);

    return std::max(std::max({ a1, a2, t3 }) + 22.0 + 0.1, 2.0);
}

std::unique_ptr<kiv::seq::Store> KIVStudioProcessor::copyPatternStore() const
{
    const std::lock_guard<std::mutex> lock(storeMutex);
    return kiv::integration::cloneStore(*store);
}

void KIVStudioProcessor::processBlock(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;
    activeBlocks.fetch_add(1);
    midi.clear();
    buffer.clear();
    sampleClock += static_cast<std::uint64_t>(buffer.getNumSamples());
    activeBlocks.fetch_sub(1);
}

void KIVStudioProcessor::getStateInformation(juce::MemoryBlock& destData)
{
    destData.reset();
}

void KIVStudioProcessor::setStateInformation(const void*, int)
{
}

void KIVStudioProcessor::handleAsyncUpdate()
{
}
