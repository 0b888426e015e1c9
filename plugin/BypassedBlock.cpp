// The block a host hands over while it bypasses the instrument (VST3's
// "Bypass", LV2's enabled port). JUCE's default would leave the raw audio
// input in the buffer, and an instrument has no dry signal worth passing on.
#include "plugin/KIVStudioProcessor.h"

void KIVStudioProcessor::processBlockBypassed(juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    instrument.processBypassed({ buffer.getArrayOfWritePointers(), buffer.getNumChannels() }, buffer.getNumSamples());
    writeMidiOutput(midi, buffer.getNumSamples());
}
