// A stopped, silent block is rendered in one go; it must leave the
// instrument exactly where rendering it sample by sample would.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "support/DawPlayHead.h"

#include <functional>
#include <vector>

namespace
{
// Two instruments set up alike. The second hears an input far below
// hearing, which keeps every one of its blocks on the sample-by-sample path
// (the input reaches nothing audible: thru is off, no input-driven mode).
struct Pair
{
    Pair()
    {
        for (auto* p : { &quiet, &busy })
        {
            p->getBus(true, 0)->enable(true);
            p->prepareToPlay(48000.0, 512);
            auto& s = p->settings;
            s.send[0] = true; // the kick into the room
            s.select[0] = 0;
            s.fxEdit2[0] = 90;
            s.send[9] = true; // S1 into a ping-pong delay
            s.select[9] = 1;
            s.fxType[1] = 2;
            s.fxEdit1[1] = 40;
            s.fxEdit2[1] = 80;
        }
    }

    void follow(juce::AudioPlayHead* head)
    {
        quiet.setPlayHead(head);
        busy.setPlayHead(head);
    }

    // Renders blocks on both and expects the same output, audio and MIDI, bit
    // for bit. Returns how many blocks the first rendered in one go: that path
    // leaves a cleared buffer untouched, where the sample steps write into it.
    int play(int blocks, const std::function<void(KIVStudioProcessor&, int)>& before = {})
    {
        int quietBlocks = 0;
        for (int b = 0; b < blocks; ++b)
        {
            juce::AudioBuffer<float> a(2, 512), c(2, 512);
            a.clear();
            for (int i = 0; i < 512; ++i)
            {
                c.setSample(0, i, 1.0e-20f);
                c.setSample(1, i, 0.0f);
            }
            juce::MidiBuffer ma, mc;
            if (before)
            {
                before(quiet, b);
                before(busy, b);
            }
            quiet.processBlock(a, ma);
            busy.processBlock(c, mc);
            EXPECT_FALSE(c.hasBeenCleared());
            quietBlocks += a.hasBeenCleared() ? 1 : 0;
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                {
                    EXPECT_EQ(a.getSample(ch, i), c.getSample(ch, i)) << "block " << b << " ch " << ch << " " << i;
                    if (a.getSample(ch, i) != c.getSample(ch, i))
                        return quietBlocks;
                }
            EXPECT_EQ(midiBytes(ma), midiBytes(mc)) << "block " << b;
            EXPECT_EQ(quiet.status.playingStep.load(), busy.status.playingStep.load()) << "block " << b;
            if (afterBlock)
                afterBlock(b);
        }
        return quietBlocks;
    }

    // Follows a DAW-like play head for some blocks: `move` may start, stop or
    // relocate it before each block; it runs on while playing.
    int playHost(kiv::test::DawPlayHead& head, int blocks,
                 const std::function<void(kiv::test::DawPlayHead&, int)>& move = {})
    {
        int b = 0;
        afterBlock = [&](int)
        {
            if (head.playing)
                head.advance(512);
            ++b;
            if (move && b < blocks)
                move(head, b);
        };
        if (move)
            move(head, 0);
        const int quietBlocks = play(blocks);
        afterBlock = {};
        return quietBlocks;
    }

    static std::vector<std::vector<std::uint8_t>> midiBytes(const juce::MidiBuffer& midi)
    {
        std::vector<std::vector<std::uint8_t>> out;
        for (const auto m : midi)
        {
            std::vector<std::uint8_t> bytes(m.data, m.data + m.numBytes);
            bytes.push_back(static_cast<std::uint8_t>(m.samplePosition & 0xff));
            bytes.push_back(static_cast<std::uint8_t>(m.samplePosition >> 8));
            out.push_back(std::move(bytes));
        }
        return out;
    }

    KIVStudioProcessor quiet;
    KIVStudioProcessor busy;
    std::function<void(int)> afterBlock;
};

TEST(QuietBlock, SoundsExactlyAsSampleBySampleRendering)
{
    Pair pair;
    pair.play(6);
    // The groove with the room and the delay fed, then a stop long enough for
    // every tail to die away, a panel hit into the silence, and a restart.
    pair.play(60, [](KIVStudioProcessor& p, int b) { p.status.running = b < 40; });
    pair.play(400);
    pair.play(30,
              [](KIVStudioProcessor& p, int b)
              {
                  if (b == 3)
                      p.requestPanelTrigger(0, 60);
                  p.status.running = b >= 20;
              });
}

// A DAW's play head, rounded to its tick grid, with its own sample clock.
kiv::test::DawPlayHead stoppedHead()
{
    kiv::test::DawPlayHead head;
    head.ticksPerQuarter = 960.0;
    head.playing = false;
    return head;
}

TEST(QuietBlock, HostStoppedThenStartedSoundsAsSampleBySample)
{
    Pair pair;
    auto head = stoppedHead();
    pair.follow(&head);
    EXPECT_EQ(pair.playHost(head, 40), 40);
    EXPECT_EQ(pair.playHost(head, 80, [](kiv::test::DawPlayHead& h, int) { h.playing = true; }), 0);
}

TEST(QuietBlock, HostRelocatedWhileStoppedStartsWhereItWasMoved)
{
    Pair pair;
    auto head = stoppedHead();
    pair.follow(&head);
    // Moves, a tempo change and loop points while stopped; the start must
    // seek, take the new tempo and wrap at the loop end exactly as before.
    const int quietBlocks = pair.playHost(head, 60,
                                          [](kiv::test::DawPlayHead& h, int b)
                                          {
                                              if (b == 5)
                                                  h.relocate(5.3);
                                              if (b == 12)
                                                  h.relocate(17.0);
                                              if (b == 20)
                                                  h.jumpTempo(133.0);
                                              if (b == 25)
                                              {
                                                  h.loopStart = 4.0;
                                                  h.loopEnd = 8.0;
                                                  h.relocate(7.6);
                                              }
                                              h.playing = b >= 30;
                                          });
    EXPECT_EQ(quietBlocks, 30);
}

TEST(QuietBlock, HostStoppedWhileSoundingRingsOutThenGoesQuiet)
{
    Pair pair;
    auto head = stoppedHead();
    pair.follow(&head);
    pair.playHost(head, 60, [](kiv::test::DawPlayHead& h, int) { h.playing = true; });
    // The stop ends every note (at MIDI out too); the room and the delay ring
    // on through the sample steps until their tails have died away to exact
    // silence (about 22 s of the delay's feedback), then the blocks go quiet.
    // The play head moves once in the tail and once in the quiet.
    const int stopped = 3000;
    const int quietBlocks = pair.playHost(head, stopped,
                                          [](kiv::test::DawPlayHead& h, int b)
                                          {
                                              h.playing = false;
                                              if (b == 200)
                                                  h.relocate(0.0);
                                              if (b == 2900)
                                                  h.relocate(3.0);
                                          });
    EXPECT_GT(quietBlocks, 100);
    EXPECT_LT(quietBlocks, stopped - 100);
    EXPECT_EQ(pair.playHost(head, 60, [](kiv::test::DawPlayHead& h, int) { h.playing = true; }), 0);
}
} // namespace
