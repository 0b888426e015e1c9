// Whatever a host puts on the audio input (far too loud, NaN, infinite or
// denormal samples) the instrument stays finite and bounded, with every
// parameter at random values, every effect type in every slot and every synth
// mode, and carries on afterwards as if it had heard only a signal it can take.
#include <gtest/gtest.h>

#include "dsp/AudioInput.h"
#include "plugin/KIVStudioProcessor.h"
#include "support/HostileInput.h"
#include "synth/Parameter.h"

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

namespace
{
using kiv::test::HostileInput;
using kiv::test::kHostileInputs;

// The loudest a bounded input can come out: thru at level 2 with the tube
// bypassed and master at full gives 0.35 x 2 x 32 = 22.4; the parts' own sound
// at these settings adds less than one.
constexpr float kLoudestOutput = 0.35f * 2.0f * kiv::dsp::kAudioInputBound + 8.0f;

// The bounded form of an input sample, as an instrument that can take it hears it.
float bounded(float x)
{
    const float limit = kiv::dsp::kAudioInputBound;
    return std::isfinite(x) ? std::clamp(x, -limit, limit) : 0.0f;
}

struct Instrument
{
    Instrument(double rate, int block) : buffer(4, block)
    {
        processor.enableAllBuses();
        processor.prepareToPlay(rate, block);
    }

    // Every host parameter at a random value, then the case's effect types and
    // synth modes, S1 always on the audio input; every part audible.
    void randomise(std::uint32_t seed, int index)
    {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> unit(0.0f, 1.0f);
        for (auto* parameter : processor.getParameters())
            parameter->setValue(unit(random));

        auto& s = processor.settings;
        for (int slot = 0; slot < kiv::core::kEffects; ++slot)
            s.fxType[static_cast<std::size_t>(slot)] = (index + 5 * slot) % 16;
        for (int part = 0; part < kiv::core::kParts; ++part)
        {
            s.mute[static_cast<std::size_t>(part)] = false;
            s.solo[static_cast<std::size_t>(part)] = false;
        }
        const int mode = static_cast<int>(kiv::synth::Parameter::Mode);
        processor.setSynthParameter(kiv::core::kFirstSynthPart, mode, 15);
        for (int v = 1; v < kiv::core::kSynthParts; ++v)
            processor.setSynthParameter(kiv::core::kFirstSynthPart + v, mode, (index * 4 + v) % 15);
        // The loudest ways through: thru at level 2, the tube bypassed, master at full.
        if (index % 2 == 0)
            s.audioInThru = true;
        if (index % 3 == 0)
            s.audioInputLevel = 2.0f;
        if ((index / 2) % 2 == 0)
            s.tube = 0.0f;
        if (index % 5 < 2)
            s.master = 1.0f;
        s.midiClockMode = 0;
        processor.status.running = true;
    }

    // One block with the input channel filled by `input` from sample `start`.
    const juce::AudioBuffer<float>& run(int start, float (*input)(std::uint32_t), bool bound)
    {
        buffer.clear();
        for (int i = 0; i < buffer.getNumSamples(); ++i)
        {
            const float x = input(static_cast<std::uint32_t>(start + i));
            buffer.setSample(0, i, bound ? bounded(x) : x);
        }
        // A synth or drum part is played every 1500 samples, in turn.
        const int first = (start + 1499) / 1500;
        if (first * 1500 < start + buffer.getNumSamples())
        {
            processor.requestPanelTrigger((first * 3) % kiv::core::kParts, 40 + first % 40);
        }
        midi.clear();
        processor.processBlock(buffer, midi);
        return buffer;
    }

    KIVStudioProcessor processor;
    juce::AudioBuffer<float> buffer;
    juce::MidiBuffer midi;
};

struct Phase
{
    const char* what;
    int samples;
    bool hostile; // the input of the case, else silence
};

#ifdef NDEBUG
constexpr double kRates[] = { 44100.0, 96000.0 };
constexpr int kBlocks[] = { 1, 7, 512 };
constexpr Phase kPhases[] = { { "before", 1024, false }, { "during", 4096, true }, { "after", 2048, false } };
#else
// The sanitizer build runs a smaller table.
constexpr double kRates[] = { 44100.0 };
constexpr int kBlocks[] = { 7, 512 };
constexpr Phase kPhases[] = { { "before", 512, false }, { "during", 1536, true }, { "after", 1024, false } };
#endif
} // namespace

TEST(HostileInput, OutputStaysFiniteBoundedAndAsIfTheInputHadBeenBounded)
{
    int index = 0;
    for (const HostileInput& input : kHostileInputs)
    {
        for (const double rate : kRates)
        {
            for (const int blockSize : kBlocks)
            {
                const std::uint32_t seed = 7919u * static_cast<std::uint32_t>(index) + 17u;
                // `heard` gets the case's input, `reference` the same input already bounded.
                Instrument heard(rate, blockSize);
                Instrument reference(rate, blockSize);
                heard.randomise(seed, index);
                reference.randomise(seed, index);
                const std::string where = std::string(input.name) + " at " + std::to_string(int(rate))
                                          + " Hz, blocks of " + std::to_string(blockSize) + ", case "
                                          + std::to_string(index);
                ++index;

                const auto silence = kHostileInputs[0].sample;
                int start = 0;
                for (const Phase& phase : kPhases)
                {
                    const auto signal = phase.hostile ? input.sample : silence;
                    for (int done = 0; done < phase.samples; done += blockSize, start += blockSize)
                    {
                        const auto& out = heard.run(start, signal, false);
                        const auto& expected = reference.run(start, signal, true);
                        for (int ch = 0; ch < 4; ++ch)
                        {
                            for (int i = 0; i < blockSize; ++i)
                            {
                                const float v = out.getSample(ch, i);
                                ASSERT_TRUE(std::isfinite(v)) << where << ", " << phase.what << ", channel " << ch;
                                ASSERT_LE(std::fabs(v), kLoudestOutput)
                                    << where << ", " << phase.what << ", channel " << ch;
                                ASSERT_EQ(v, expected.getSample(ch, i))
                                    << where << ", " << phase.what << ", channel " << ch;
                            }
                        }
                    }
                }
                EXPECT_EQ(heard.processor.status.nonFiniteOutput.load(), 0) << where;
                EXPECT_EQ(reference.processor.status.nonFiniteOutput.load(), 0) << where;
            }
        }
    }
}

TEST(HostileInput, AfterAnOverloadTheInstrumentSoundsAsBeforeWithinAFewBlocks)
{
    // S1 plays the audio input with the thru on and the tube bypassed; `quiet`
    // never hears the overload.
    const auto setUp = [](Instrument& i)
    {
        auto& s = i.processor.settings;
        s.audioInThru = true;
        s.audioInputLevel = 2.0f;
        s.tube = 0.0f;
        i.processor.setSynthParameter(kiv::core::kFirstSynthPart, static_cast<int>(kiv::synth::Parameter::Mode), 15);
        i.processor.status.running = true;
    };
    Instrument loud(44100.0, 512);
    Instrument quiet(44100.0, 512);
    setUp(loud);
    setUp(quiet);
    loud.processor.requestPanelTrigger(kiv::core::kFirstSynthPart, 60);
    quiet.processor.requestPanelTrigger(kiv::core::kFirstSynthPart, 60);

    const auto overload = kHostileInputs[4].sample;
    const auto silence = kHostileInputs[0].sample;
    int start = 0;
    for (int b = 0; b < 8; ++b, start += 512)
    {
        loud.run(start, overload, false);
        quiet.run(start, silence, false);
    }
    for (int b = 0; b < 3; ++b, start += 512)
    {
        loud.run(start, silence, false);
        quiet.run(start, silence, false);
    }
    float difference = 0.0f;
    float level = 0.0f;
    for (int b = 0; b < 8; ++b, start += 512)
    {
        const auto& out = loud.run(start, silence, false);
        const auto& expected = quiet.run(start, silence, false);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < 512; ++i)
            {
                difference = std::max(difference, std::fabs(out.getSample(ch, i) - expected.getSample(ch, i)));
                level = std::max(level, std::fabs(expected.getSample(ch, i)));
            }
    }
    EXPECT_GT(level, 0.01f);
    EXPECT_LT(difference, 1.0e-4f);
    EXPECT_EQ(loud.processor.status.nonFiniteOutput.load(), 0);
}

TEST(HostileInput, ANonFiniteOutputSampleSilencesTheRestOfTheBlockAndIsCounted)
{
    Instrument i(44100.0, 512);
    i.processor.status.running = true;
    const auto silence = kHostileInputs[0].sample;
    i.run(0, silence, false);

    // A broken level makes part 4's stand-in tone NaN from the sample its MIDI note arrives.
    i.processor.settings.level[3] = std::nanf("");
    i.buffer.clear();
    i.processor.requestPanelTrigger(0, 60);
    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(10, 41, 0.8f), 100);
    i.processor.processBlock(i.buffer, midi);

    float before = 0.0f;
    float after = 0.0f;
    for (int ch = 0; ch < 4; ++ch)
        for (int n = 0; n < 512; ++n)
        {
            const float v = i.buffer.getSample(ch, n);
            ASSERT_TRUE(std::isfinite(v)) << "channel " << ch << " sample " << n;
            float& peak = n < 100 ? before : after;
            peak = std::max(peak, std::fabs(v));
        }
    EXPECT_GT(before, 0.01f);
    EXPECT_EQ(after, 0.0f);
    EXPECT_EQ(i.processor.status.nonFiniteOutput.load(), 1);

    // The broken tone went with the reset; the next hits sound again.
    i.processor.settings.level[3] = 0.8f;
    float level = 0.0f;
    for (int b = 0; b < 4; ++b)
    {
        if (b == 1)
            i.processor.requestPanelTrigger(0, 60);
        const auto& out = i.run(512 * (b + 2), silence, false);
        for (int n = 0; n < 512; ++n)
        {
            ASSERT_TRUE(std::isfinite(out.getSample(0, n)));
            level = std::max(level, std::fabs(out.getSample(0, n)));
        }
    }
    EXPECT_GT(level, 0.01f);
    EXPECT_EQ(i.processor.status.nonFiniteOutput.load(), 1);
}
