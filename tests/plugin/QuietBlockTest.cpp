// A stopped, silent block is rendered in one go; it must leave the
// instrument exactly where rendering it sample by sample would.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"

#include <functional>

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

    // Renders blocks on both and expects the same output, bit for bit.
    void play(int blocks, const std::function<void(KIVStudioProcessor&, int)>& before = {})
    {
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
            for (int ch = 0; ch < 2; ++ch)
                for (int i = 0; i < 512; ++i)
                    ASSERT_EQ(a.getSample(ch, i), c.getSample(ch, i)) << "block " << b << " ch " << ch << " " << i;
        }
    }

    KIVStudioProcessor quiet;
    KIVStudioProcessor busy;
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
} // namespace
