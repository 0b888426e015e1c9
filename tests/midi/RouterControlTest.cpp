/*
 * Feeds raw MIDI bytes to a Router and checks which controller, bend and NRPN events come out, for
 * which part and with which value. The send helpers return the events of one call, so an empty
 * result means that the router ignored the input. Status bytes count channels from zero (0xB1 is
 * channel 2), while sendNrpn and the router's channel settings count from one. Controller
 * selections stay in the router between sends, so the order of calls within a test matters.
 */
#include "EventLog.h"

#include "midi/Normalization.h"

#include <gtest/gtest.h>

namespace kiv::midi
{
namespace
{
using test::send;
using test::sendNrpn;

TEST(RouterControllers, SynthControllerReachesEverySynthPartOnTheChannel)
{
    Router router;
    const auto events = send(router, { 0xB1, 74, 100 }, 3);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::Parameter);
    EXPECT_EQ(events[0].part, 10);
    EXPECT_EQ(events[0].channel, 2);
    EXPECT_EQ(events[0].parameter, Parameter::SynthCutoff);
    EXPECT_EQ(events[0].data2, 100);
    EXPECT_EQ(events[0].offset, 3);

    EXPECT_TRUE(send(router, { 0xB6, 74, 100 }).empty());

    // Synth parts follow drum parts 0 to 8, so index 4 is part 13 (9 + 4). Once it shares channel
    // 2 with part 10, one message yields two events, lower part first.
    router.synthChannel[4] = 2;
    const auto shared = send(router, { 0xB1, 7, 20 });
    ASSERT_EQ(shared.size(), 2u);
    EXPECT_EQ(shared[0].part, 10);
    EXPECT_EQ(shared[1].part, 13);
    EXPECT_EQ(shared[1].parameter, Parameter::SynthLevel);
}

TEST(RouterControllers, GlobalControllerOnlyOnS1Channel)
{
    Router router;
    const auto events = send(router, { 0xB0, 12, 127 });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].part, -1);
    EXPECT_EQ(events[0].parameter, Parameter::Fx1Type);
    EXPECT_EQ(normalizedForProcessor(events[0]).data2, 15);

    EXPECT_TRUE(send(router, { 0xB1, 12, 127 }).empty());
}

TEST(RouterControllers, EveryMappedControllerGivesItsParameter)
{
    Router router;
    for (int index = 0; index < controlMapSize; ++index)
    {
        // The position in defaultControlMap doubles as the numeric value of the Parameter, so the
        // map and the enum must keep the same order.
        const auto events = send(router, { 0xB0, defaultControlMap[static_cast<std::size_t>(index)], 9 });
        ASSERT_EQ(events.size(), 1u) << "parameter " << index;
        EXPECT_EQ(static_cast<int>(events[0].parameter), index);
        // Entries 0 to 21 go to the synth part on channel 1; the later ones are global, marked by
        // part -1.
        EXPECT_EQ(events[0].part, index <= 21 ? 9 : -1);
    }
    EXPECT_TRUE(send(router, { 0xB0, 1, 9 }).empty());
}

TEST(RouterControllers, ControlSwitchOffLeavesAllNotesOffAndReset)
{
    Router router;
    router.controlEnabled = false;
    // Parts 9 and 11 now share channel 1, so controllers 123 and 121 must each yield two events
    // even though the switch blocks the other controllers, pitch bend and NRPNs.
    router.synthChannel[2] = 1;
    EXPECT_TRUE(send(router, { 0xB0, 74, 100 }).empty());
    EXPECT_TRUE(send(router, { 0xE0, 0, 64 }).empty());
    EXPECT_TRUE(sendNrpn(router, 10, drumNrpn(0, 0), 1, 5).empty());

    const auto events = send(router, { 0xB0, 123, 0 });
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, EventType::AllNotesOff);
    EXPECT_EQ(events[0].part, 9);
    EXPECT_EQ(events[1].part, 11);
    EXPECT_EQ(send(router, { 0xB0, 121, 0 }).size(), 2u);
}

TEST(RouterControllers, PitchBendCarriesFourteenBits)
{
    Router router;
    router.bendRange = 2;
    const auto events = send(router, { 0xE2, 0x7F, 0x7F });
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, EventType::PitchBend);
    EXPECT_EQ(events[0].part, 11);
    // The first data byte holds the low seven bits: 127 + 127 * 128 = 16383. The centre is 0 + 64
    // * 128 = 8192.
    EXPECT_EQ(events[0].data2, 16383);

    const auto centre = send(router, { 0xE2, 0x00, 0x40 });
    EXPECT_EQ(centre[0].data2, 8192);
    EXPECT_DOUBLE_EQ(router.bendSemitones(centre[0]), 0.0);
    EXPECT_DOUBLE_EQ(router.bendSemitones(send(router, { 0xE2, 0, 0 })[0]), -2.0);
}

TEST(RouterNrpn, DrumSampleTakesFourteenBitsOnBothDataEntries)
{
    Router router;
    const auto events = sendNrpn(router, 10, drumNrpn(3, 0), 1, 5);
    // One event follows each data entry. The second carries both halves, 1 * 128 + 5 = 133, which
    // normalization turns into 134.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].part, 3);
    EXPECT_EQ(events[1].parameter, Parameter::DrumSample);
    EXPECT_EQ(events[1].data2, 133);
    EXPECT_EQ(normalizedForProcessor(events[1]).data2, 134);

    // 300 splits into MSB 2 and LSB 44; normalization brings it down to 207.
    const auto large = sendNrpn(router, 10, drumNrpn(3, 0), 300 >> 7, 300 & 0x7F);
    EXPECT_EQ(normalizedForProcessor(large.back()).data2, 207);
}

TEST(RouterNrpn, SevenBitDrumParametersTakeTheMsbOnly)
{
    Router router;
    const auto events = sendNrpn(router, 10, drumNrpn(8, 20), 70, 3);
    // The LSB entry of 3 adds no event here, unlike for DrumSample, where it completes the value.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].part, 8);
    EXPECT_EQ(events[0].parameter, Parameter::DrumUnused49);
    EXPECT_EQ(events[0].data2, 70);

    // The NRPN stays selected for the next data entry.
    const auto again = send(router, { 0xB9, 6, 71 });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0].data2, 71);
}

TEST(RouterNrpn, GlobalNrpnsOnTheDrumChannel)
{
    Router router;
    const auto mutes = sendNrpn(router, 10, 1528, 0, 5);
    ASSERT_EQ(mutes.size(), 2u);
    EXPECT_EQ(mutes[1].part, -1);
    EXPECT_EQ(mutes[1].parameter, Parameter::DrumMutes);
    EXPECT_EQ(mutes[1].data2, 5);

    const auto swing = sendNrpn(router, 10, 1520, 99, 1);
    ASSERT_EQ(swing.size(), 1u);
    EXPECT_EQ(swing[0].parameter, Parameter::Swing);
    EXPECT_EQ(swing[0].data2, 99);

    // Drum-channel NRPNs mean nothing on a synth channel.
    EXPECT_TRUE(sendNrpn(router, 1, 1528, 0, 5).empty());
}

TEST(RouterNrpn, SynthNrpnsReachSynthPartsOnTheChannel)
{
    Router router;
    const auto wave = sendNrpn(router, 3, synthWaveNrpn, 2, 9);
    ASSERT_EQ(wave.size(), 1u);
    EXPECT_EQ(wave[0].part, 11);
    EXPECT_EQ(wave[0].parameter, Parameter::SynthWave);
    EXPECT_EQ(wave[0].data2, 2);

    const auto tune = sendNrpn(router, 3, synthTuneNrpn, 70);
    ASSERT_EQ(tune.size(), 1u);
    EXPECT_EQ(tune[0].parameter, Parameter::SynthTuneCents);

    // The drum channel has no synth part by default.
    EXPECT_TRUE(sendNrpn(router, 10, synthWaveNrpn, 2).empty());
}

TEST(RouterNrpn, UnknownOrUnselectedNrpnsAreIgnored)
{
    Router router;
    // Data entry with no NRPN selected, or before its LSB arrives.
    EXPECT_TRUE(send(router, { 0xB9, 6, 1 }).empty());
    // Controller 99 brings just the upper half of the NRPN number; until controller 98 supplies
    // the rest, data entry has no target.
    send(router, { 0xB9, 99, drumNrpn(1, 0) >> 7 });
    EXPECT_TRUE(send(router, { 0xB9, 6, 1 }).empty());

    EXPECT_TRUE(sendNrpn(router, 10, drumNrpn(0, 2), 1, 1).empty());
    EXPECT_TRUE(sendNrpn(router, 10, drumNrpn(9, 0), 1, 1).empty());
    EXPECT_TRUE(sendNrpn(router, 10, 1503, 1, 1).empty());

    // Controller 121 forgets the selection.
    sendNrpn(router, 10, drumNrpn(2, 7), 10);
    send(router, { 0xB9, 121, 0 });
    EXPECT_TRUE(send(router, { 0xB9, 6, 10 }).empty());
}
} // namespace
} // namespace kiv::midi
