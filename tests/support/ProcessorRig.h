#pragma once

#include "plugin/KIVStudioProcessor.h"

namespace kiv::test
{
// A prepared processor and a way to run blocks through it as a host does.
struct ProcessorRig
{
    explicit ProcessorRig(double rate = 48000.0, int block = 512) : sampleRate(rate)
    {
        processor.prepareToPlay(rate, block);
    }

    juce::AudioBuffer<float> run(int samples, juce::MidiBuffer& midi)
    {
        juce::AudioBuffer<float> buffer(2, samples);
        buffer.clear();
        processor.processBlock(buffer, midi);
        return buffer;
    }

    juce::AudioBuffer<float> run(int samples)
    {
        juce::MidiBuffer midi;
        return run(samples, midi);
    }

    double sampleRate;
    KIVStudioProcessor processor;
};
} // namespace kiv::test
