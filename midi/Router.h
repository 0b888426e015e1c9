#pragma once

#include "midi/ChannelState.h"
#include "midi/ClockMode.h"
#include "midi/Event.h"
#include "midi/ParameterMap.h"

#include <array>
#include <cstdint>

namespace kiv::midi
{
// Turns incoming MIDI messages into events addressed to parts and follows an external MIDI
// clock. Audio thread only: fixed-size state, nothing allocates, locks or throws. The
// processor copies its settings (channels, switches, clock mode, bend range) into the public
// fields at the start of every block; drumNote and controlMap keep their defaults.
struct Router
{
    std::array<std::uint8_t, 5> synthChannel = { 1, 2, 3, 4, 5 };
    std::uint8_t drumChannel = 10;
    std::array<std::uint8_t, 9> drumNote = { 36, 38, 40, 41, 43, 42, 46, 49, 51 };
    std::array<std::uint8_t, controlMapSize> controlMap = defaultControlMap;
    bool programEnabled = true;
    bool controlEnabled = true;
    bool exclusiveEnabled = false;
    bool noteEnabled = true;
    ClockMode clockMode = ClockMode::Internal;
    int bendRange = 0;
    std::array<ChannelState, 16> channelState {};
    int program = 0;
    bool running = false;
    int clockCount = 0;
    bool externalClock = false;
    double samplesSinceClock = 0.0;
    int clockOffset = -1;
    double sampleRate = 0.0;
    double measuredTempo = 0.0;
    std::uint64_t totalSamples = 0;
    std::int64_t lastClockSample = -1;
    // Status byte of the last channel message, for messages that arrive in running status
    // (data bytes only); 0 when none applies.
    std::uint8_t runningStatus = 0;

    // Controller state, program, transport and clock measurement back to their start.
    void reset();

    // A positive, finite rate is taken, anything else gives 0; forgets the clock spacing.
    void setSampleRate(double rate);

    // Whether time comes from an external MIDI clock now.
    bool followsExternalClock() const;

    // Decodes one message at a sample offset of the block and calls the callback with each
    // resulting event. A message that starts with a data byte continues the running status.
    void process(const std::uint8_t* bytes, int length, int offset, EventCallback callback, void* context);

    // Once per block after its messages: counts the block's samples and, in "AUTO", gives up
    // the external clock half a second after the last clock (ClockLost at the block's end).
    void advance(int length, double rate, EventCallback callback, void* context);

    // A pitch bend event's value as semitones within the bend range (clamped to -12..12).
    double bendSemitones(const Event& event) const;

private:
    bool isAuto() const { return clockMode != ClockMode::Internal && clockMode != ClockMode::External; }

    void processRealTime(std::uint8_t status, int offset, EventCallback callback, void* context);
    void processClock(int offset, EventCallback callback, void* context);
    void processSystemCommon(const std::uint8_t* bytes, int length, int offset, EventCallback callback, void* context);
    void processChannel(std::uint8_t status, const std::uint8_t* data, int dataLength, int offset,
                        EventCallback callback, void* context);
    void processNote(bool on, int channel, int note, int velocity, int offset, EventCallback callback,
                     void* context) const;
    void processProgram(int channel, int number, int offset, EventCallback callback, void* context);
    void processControl(int channel, int controller, int value, int offset, EventCallback callback, void* context);
    void processMappedControl(int channel, int controller, int value, int offset, EventCallback callback,
                              void* context) const;
    void processDataEntry(int channel, bool msb, int offset, EventCallback callback, void* context) const;
    void emitToSynthParts(Event event, int channel, EventCallback callback, void* context) const;
};
} // namespace kiv::midi
