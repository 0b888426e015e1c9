// Channel voice messages: notes, program changes, controllers with bank select and NRPN,
// and pitch bend.
#include "midi/Router.h"

namespace kiv::midi
{
namespace
{
// Synth parts follow the nine drum parts, which are numbered 0 to 8 by their place in drumNote, so
// the five entries of synthChannel stand for parts 9 to 13.
constexpr int firstSynthPart = 9;

// A null callback drops the event, while the methods below still update the channel state and the
// program.
void emit(EventCallback callback, void* context, const Event& event)
{
    if (callback != nullptr)
        callback(context, event);
}

Event channelEvent(EventType type, int channel, int offset)
{
    Event event;
    event.type = type;
    event.channel = channel;
    event.offset = offset;
    return event;
}
} // namespace

// Checks the data bytes before anything is stored or emitted, so a short or malformed message
// leaves no trace. Bytes beyond the needed ones are ignored.
void Router::processChannel(std::uint8_t status, const std::uint8_t* data, int dataLength, int offset,
                            EventCallback callback, void* context)
{
    const int kind = status & 0xF0;
    // Program change and channel pressure carry one data byte, the other channel messages two.
    const int needed = (kind == 0xC0 || kind == 0xD0) ? 1 : 2;
    if (dataLength < needed)
        return;
    for (int i = 0; i < needed; ++i)
        if (data[i] >= 0x80)
            return;

    // The low nibble 0 to 15 becomes channel 1 to 16, the numbering of the settings. Lookups in
    // channelState therefore use channel - 1.
    const int channel = (status & 0x0F) + 1;
    switch (kind)
    {
        case 0x80:
        case 0x90:
            if (noteEnabled)
                processNote(kind == 0x90 && data[1] > 0, channel, data[0], data[1], offset, callback, context);
            break;
        case 0xB0: processControl(channel, data[0], data[1], offset, callback, context); break;
        case 0xC0: processProgram(channel, data[0], offset, callback, context); break;
        case 0xE0:
            if (controlEnabled)
            {
                Event event = channelEvent(EventType::PitchBend, channel, offset);
                // The low seven bits come first. Bytes 0 and 64 give 64 << 7 = 8192, the centre of
                // the 14-bit range.
                event.data2 = data[0] | (data[1] << 7);
                emitToSynthParts(event, channel, callback, context);
            }
            break;
        default:
            // Polyphonic and channel pressure are not used.
            break;
    }
}

// Several synth parts may share a channel, and each match gets its own event: channels 1, 1, 3, 4,
// 5 turn a channel 1 event into one for part 9 and one for part 10. The event is taken by value,
// so setting the part does not alter the caller's copy.
void Router::emitToSynthParts(Event event, int channel, EventCallback callback, void* context) const
{
    for (int i = 0; i < static_cast<int>(synthChannel.size()); ++i)
    {
        if (synthChannel[static_cast<std::size_t>(i)] != channel)
            continue;
        event.part = firstSynthPart + i;
        emit(callback, context, event);
    }
}

void Router::processNote(bool on, int channel, int note, int velocity, int offset, EventCallback callback,
                         void* context) const
{
    Event event = channelEvent(on ? EventType::NoteOn : EventType::NoteOff, channel, offset);
    event.data1 = note;
    event.data2 = velocity;
    if (channel == drumChannel)
    {
        // The search goes on after a match, so two drum parts set to the same note both sound.
        // With the default map, note 38 reaches part 1.
        for (int part = 0; part < static_cast<int>(drumNote.size()); ++part)
        {
            if (drumNote[static_cast<std::size_t>(part)] != note)
                continue;
            event.part = part;
            emit(callback, context, event);
        }
    }
    // This also runs for the drum channel, because a synth part may be set to the same channel.
    emitToSynthParts(event, channel, callback, context);
}

void Router::processProgram(int channel, int number, int offset, EventCallback callback, void* context)
{
    if (! programEnabled || channel != synthChannel[0])
        return;
    const ChannelState& state = channelState[static_cast<std::size_t>(channel - 1)];
    // Bank 0 with LSB 0 or 1 is accepted; another bank leaves program as it was. LSB 1 with number
    // 5 selects 133, and the highest result is 255.
    if (state.bankMsb != 0 || state.bankLsb > 1)
        return;

    // Bank LSB 1 reaches the patterns above 127.
    program = (state.bankLsb * 128 + number) % 256;
    Event event = channelEvent(EventType::ProgramChange, channel, offset);
    event.data2 = program;
    emit(callback, context, event);
}

void Router::processControl(int channel, int controller, int value, int offset, EventCallback callback, void* context)
{
    ChannelState& state = channelState[static_cast<std::size_t>(channel - 1)];
    // Handled before the controlEnabled test, as is 121 below, so both work with controllers
    // switched off.
    if (controller == 123)
    {
        Event event = channelEvent(EventType::AllNotesOff, channel, offset);
        event.data2 = value;
        emitToSynthParts(event, channel, callback, context);
        return;
    }
    if (controller == 121)
    {
        // Drops the channel's stored bank, NRPN address and data entry bytes along with the
        // controller values that the receivers reset.
        state = ChannelState {};
        Event event = channelEvent(EventType::ResetControllers, channel, offset);
        event.data2 = value;
        emitToSynthParts(event, channel, callback, context);
        return;
    }
    // Bank select belongs to program changes and follows programEnabled. When this test fails,
    // controllers 0 and 32 go on as ordinary controllers and may be mapped.
    if ((controller == 0 || controller == 32) && programEnabled && channel == synthChannel[0])
    {
        (controller == 0 ? state.bankMsb : state.bankLsb) = static_cast<std::uint8_t>(value);
        return;
    }
    if (! controlEnabled)
        return;

    // The NRPN address and data entry controllers are taken here and never reach controlMap. The
    // data byte is stored before processDataEntry runs, because that method reads it from the
    // channel state.
    switch (controller)
    {
        case 99: state.nrpnMsb = static_cast<std::uint8_t>(value); break;
        case 98: state.nrpnLsb = static_cast<std::uint8_t>(value); break;
        case 6:
            state.dataMsb = static_cast<std::uint8_t>(value);
            processDataEntry(channel, true, offset, callback, context);
            break;
        case 38:
            state.dataLsb = static_cast<std::uint8_t>(value);
            processDataEntry(channel, false, offset, callback, context);
            break;
        default: processMappedControl(channel, controller, value, offset, callback, context); break;
    }
}

void Router::processMappedControl(int channel, int controller, int value, int offset, EventCallback callback,
                                  void* context) const
{
    Event event = channelEvent(EventType::Parameter, channel, offset);
    event.data2 = value;
    // The index in controlMap is the parameter's number. One controller may drive several
    // parameters, so the loop does not stop at the first match.
    for (int index = 0; index < controlMapSize; ++index)
    {
        if (controlMap[static_cast<std::size_t>(index)] != controller)
            continue;
        event.parameter = static_cast<Parameter>(index);
        if (groupOf(index) == ParameterGroup::Synth)
            emitToSynthParts(event, channel, callback, context);
        else if (channel == synthChannel[0])
        {
            // Global parameters are taken only from S1's channel.
            event.part = -1;
            emit(callback, context, event);
        }
    }
}

// The msb flag tells which data byte has just arrived; the address is the one last stored for the
// channel.
void Router::processDataEntry(int channel, bool msb, int offset, EventCallback callback, void* context) const
{
    const ChannelState& state = channelState[static_cast<std::size_t>(channel - 1)];
    const int nrpn = state.nrpn();

    if (channel == drumChannel)
    {
        const NrpnTarget target = findDrumChannelNrpn(nrpn);
        // A 7-bit target reacts to the MSB alone. A 14-bit target sends an event after either
        // byte, built from both stored halves, so an MSB and LSB pair gives two events.
        if (target.found && (msb || target.fourteenBit))
        {
            Event event = channelEvent(EventType::Parameter, channel, offset);
            event.part = target.part;
            event.parameter = target.parameter;
            event.data2 = target.fourteenBit ? state.data14() : state.dataMsb;
            emit(callback, context, event);
        }
    }

    // Looked up on the drum channel too, since synth parts may share it. Data entry LSB has no
    // effect on synth targets.
    const NrpnTarget target = findSynthChannelNrpn(nrpn);
    if (target.found && msb)
    {
        Event event = channelEvent(EventType::Parameter, channel, offset);
        event.parameter = target.parameter;
        event.data2 = state.dataMsb;
        emitToSynthParts(event, channel, callback, context);
    }
}
} // namespace kiv::midi
