#include "plugin/KIVStudioProcessor.h"

namespace
{
// The scanner, metronome and synth voices need a usable rate even when a host
// reports a very low one.
double limitedRate(double rate)
{
    if (! std::isfinite(rate))
        return 44100.0;
    return std::max(rate, 8000.0);
}
} // namespace

juce::AudioProcessor::BusesProperties KIVStudioProcessor::declaredBuses()
{
    return BusesProperties()
        .withInput("Audio In", juce::AudioChannelSet::mono(), false)
        .withOutput("Main L/R", juce::AudioChannelSet::stereo(), true)
        .withOutput("Individual 3/4", juce::AudioChannelSet::stereo(), false);
}

KIVStudioProcessor::KIVStudioProcessor()
    : juce::AudioProcessor(declaredBuses())
{
    clearStepGrid();
    fallbackTones.silence();
    sampleRate = 44100.0;
    renderPart = -1;

    store = std::make_unique<kiv::seq::Store>();
    seedDefaultGroove();
}

KIVStudioProcessor::~KIVStudioProcessor()
{
    cancelPendingUpdate();
}

void KIVStudioProcessor::prepareToPlay(double newSampleRate, int)
{
    // A host may hand over a broken rate; everything below divides by it.
    if (! std::isfinite(newSampleRate) || newSampleRate <= 0.0)
        newSampleRate = 44100.0;

    sampleRate = newSampleRate;
    sampleClock = 0;
    status.hostSynced = false;
    status.hostPlaying = false;
    status.playingStep = -1;
    fallbackTones.silence();
    juce::ignoreUnused(limitedRate(sampleRate));
}

void KIVStudioProcessor::releaseResources()
{
    fallbackTones.silence();
}
