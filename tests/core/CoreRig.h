#pragma once

#include "core/Instrument.h"
#include "seq/Store.h"

#include <array>
#include <memory>
#include <vector>

namespace kiv::test
{
// Drives the instrument's audio path as a plug-in host would, without JUCE:
// a pattern store of its own, no sample banks (drum parts then sound their
// stand-in tones), stereo channels, and the MIDI output of every block
// collected with its sample in the whole run.
struct CoreRig
{
    static constexpr double kRate = 48000.0;

    struct Note
    {
        std::int64_t sample;
        std::uint8_t status;
        std::uint8_t note;
    };

    explicit CoreRig(double rate = kRate) { instrument.prepare(rate); }

    // Switches steps (0..15) of a part on in pattern 0, which the instrument plays.
    void stepsOn(int part, std::initializer_list<int> steps)
    {
        auto& edit = store->editPattern();
        for (const int step : steps)
            edit.setStep(part, step, true, 60, 75);
        store->write(0);
    }

    // One block of `samples`; `midi` is its input. Returns the block's start.
    std::int64_t block(int samples, const std::vector<core::MidiMessageView>& midi = {})
    {
        for (auto& channel : buffers)
            channel.assign(static_cast<std::size_t>(samples), 0.0f);
        std::array<float*, 2> pointers { buffers[0].data(), buffers[1].data() };
        core::BlockContext context;
        context.samples = samples;
        context.host = host;
        context.store = store.get();
        core::MidiInputSpan input(midi.data(), static_cast<int>(midi.size()));
        instrument.process(context, { pointers.data(), 2 }, input);

        instrument.midiOutput().forEach(
            [&](const std::uint8_t* data, int size, int offset)
            {
                if (size == 3 && (data[0] & 0xf0) == 0x90 && data[2] > 0)
                    notes.push_back({ position + offset, data[0], data[1] });
            });
        const auto start = position;
        for (int n = 0; n < samples; ++n)
            left.push_back(buffers[0][static_cast<std::size_t>(n)]);
        position += samples;
        if (host.present && host.playing)
            host.ppq += samples * host.bpm / (60.0 * kRate);
        return start;
    }

    core::Instrument instrument;
    std::unique_ptr<seq::Store> store = std::make_unique<seq::Store>();
    core::HostTransport host;
    std::array<std::vector<float>, 2> buffers;
    std::vector<float> left; // the main left output of the whole run
    std::vector<Note> notes; // note-ons at MIDI out
    std::int64_t position = 0;
};
} // namespace kiv::test
