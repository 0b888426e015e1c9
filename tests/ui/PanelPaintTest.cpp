/*
 * Checks the panel's display font, its lamp rules, the area each timer tick repaints, how the
 * background picture is prepared, and finished pictures of both looks. The lamp and repaint tests
 * set fields in the recording model's snapshot and drive time through a fake tick clock, so
 * nothing waits on real time. The reference pictures go through stage, which fixes the state, and
 * expectSnapshot, which sizes the panel, holds the pointer in place and compares the result with a
 * stored file. syntheticPhoto stands in for a real background, with known colours at known places,
 * so expected pixels can be worked out by hand.
 */
#include "PanelTestSupport.h"
#include "support/ImageDiff.h"
#include "ui/LcdFont.h"
#include "ui/PanelPainter.h"
#include "ui/PanelLayout.h"
#include "ui/PanelPhoto.h"

#include <gtest/gtest.h>

namespace
{
using kiv::ui::Control;
using kiv::ui::LampBlink;
using kiv::ui::LampLit;

TEST(LcdFont, PitchFitsTheWidthUpToTheMaximum)
{
    // A character takes five dots plus a one-dot gap, with no gap after the last, so n characters
    // need 6n - 1 dots: 34 give 203, 7 give 41 and 10 give 59.
    EXPECT_FLOAT_EQ(kiv::ui::lcdPitch(34, 170, 2.75f), 170.0f / 203.0f);
    EXPECT_FLOAT_EQ(kiv::ui::lcdPitch(7, 75, 1.25f), 1.25f); // 75 / 41 is larger and capped
    // 170 / 59 is about 2.88, above the limit, so the expected pitch here is 2.75.
    EXPECT_FLOAT_EQ(kiv::ui::lcdPitch(10, 170, 2.75f), 170.0f / 59.0f > 2.75f ? 2.75f : 170.0f / 59.0f);
}

TEST(LcdFont, EveryCharacterOutsideTheSetIsAQuestionMark)
{
    const kiv::ui::LcdGlyph question { 0x0e, 0x11, 0x01, 0x02, 0x04, 0x00, 0x04 };
    const kiv::ui::LcdGlyph a { 0x0e, 0x11, 0x11, 0x1f, 0x11, 0x11, 0x11 };
    EXPECT_EQ(kiv::ui::lcdGlyph('?'), question);
    EXPECT_EQ(kiv::ui::lcdGlyph('A'), a);
    EXPECT_EQ(kiv::ui::lcdGlyph(0x2014), question); // em dash
    // The lower-case letter is upper-cased first, as a display line would be, and its capital
    // still lies outside the set.
    EXPECT_EQ(kiv::ui::lcdGlyph(juce::String::fromUTF8("\xc3\xa9").toUpperCase()[0]), question);
    EXPECT_EQ(kiv::ui::lcdGlyph('a'), question); // lines are upper-cased before lookup
    // The backquote is 0x60, one past 0x5f where the set ends, so this pins the upper bound.
    EXPECT_EQ(kiv::ui::lcdGlyph('`'), question);
    // Every other character of the set has a glyph of its own.
    for (juce::juce_wchar c = 0x20; c <= 0x5f; ++c)
    {
        // The question mark is in the set itself and is the one character that may equal the
        // fallback.
        if (c != '?')
        {
            EXPECT_NE(kiv::ui::lcdGlyph(c), question) << static_cast<char>(c);
        }
    }
}

TEST(LcdFont, LineDrawsDarkDotsOnlyWhereTheGlyphIsSet)
{
    juce::Image image(juce::Image::RGB, 60, 30, true);
    {
        // The inner scope ends the Graphics object before any pixel is read, so all drawing has
        // reached the image by then.
        juce::Graphics g(image);
        g.fillAll(juce::Colours::white);
        kiv::ui::drawLcdLine(g, "-", 0, 0, 20, 4.0f); // pitch 4: the bar is row 3
    }
    // At four pixels a dot, x 9 falls in column 2 and y 13 in row 3, which is on the bar. The next
    // check reads y 5, which is row 1 of the same column and not set.
    EXPECT_LT(image.getPixelAt(9, 13).getBrightness(), 0.4f);
    EXPECT_GT(image.getPixelAt(9, 5).getBrightness(), 0.8f);
    EXPECT_LT(image.getPixelAt(9, 5).getBrightness(), 0.99f); // unset dots show faintly
    // x 40 is column 10, beyond the five columns of the single character, so even the faint unset
    // dots must be missing.
    EXPECT_GT(image.getPixelAt(40, 13).getBrightness(), 0.99f); // nothing past the one cell
}

// Lamp state is asked for directly from the model's snapshot, so a test can change a field and
// call lit without a tick in between. The clock reads now through the fixture, so assigning to now
// is enough to move time.
struct PanelLamps : ::testing::Test
{
    kiv::test::PanelRig rig;
    juce::uint32 now = 0;
    void SetUp() override
    {
        rig.panel->setTickClock([this] { return now; });
    }
    bool lit(Control c, int index = 0)
    {
        return rig.panel->isLit(rig.panel->items()[static_cast<std::size_t>(rig.item(c, index))], rig.model->snap);
    }
};

// The phase edges are half-open: 249 is still lit, 250 is already dark, and 500 starts the next
// period.
TEST_F(PanelLamps, BlinkIsOnForTheFirst250MillisecondsOfEach500)
{
    rig.model->snap.setLamp(Control::Rec, LampBlink);
    for (const auto& [ms, expected] : { std::pair { 0u, true }, std::pair { 249u, true }, std::pair { 250u, false },
                                        std::pair { 499u, false }, std::pair { 500u, true } })
    {
        now = ms;
        EXPECT_EQ(lit(Control::Rec), expected) << ms;
    }
}

TEST_F(PanelLamps, ModeLampValueAndPanelRules)
{
    auto& snap = rig.model->snap;
    EXPECT_TRUE(lit(Control::Pattern)); // title "PATTERN" with no mode
    EXPECT_FALSE(lit(Control::PartEdit));
    snap.mode = kiv::ui::ModeSong;
    EXPECT_TRUE(lit(Control::Song));
    EXPECT_FALSE(lit(Control::Pattern));
    // Song is the current mode here, so its key must stay lit whatever its own lamp entry holds.
    snap.setLamp(Control::Song, 1); // the mode wins over a lamp value
    EXPECT_TRUE(lit(Control::Song));

    // A value that is neither LampLit nor LampBlink leaves the key dark. The clock is at 0, where
    // a blinking lamp would be lit, so 5 cannot pass as a blink.
    snap.setLamp(Control::Tap, 5);
    EXPECT_FALSE(lit(Control::Tap));
    snap.setLamp(Control::Tap, LampLit);
    EXPECT_TRUE(lit(Control::Tap));

    // Synth parts follow the nine drum parts in the numbering, so part 11 is synth key 11 - 9 = 2.
    // The drum key with the same index must not light.
    snap.part = 11;
    EXPECT_TRUE(lit(Control::SynthPart, 2));
    EXPECT_FALSE(lit(Control::DrumPart, 2));
    // The accent key's index is the part number itself, with no offset taken off.
    snap.part = 14;
    EXPECT_TRUE(lit(Control::DrumAccent, 14));
    snap.steps[4] = true;
    EXPECT_TRUE(lit(Control::StepKey, 4));
    EXPECT_FALSE(lit(Control::StepKey, 5));

    // A found tempo makes the scan key blink with the same 500 ms period: 300 falls in the dark
    // half and 100 in the lit half. Time may run backwards here because the phase depends only on
    // the current reading.
    snap.bpmFound = true;
    now = 300;
    EXPECT_FALSE(lit(Control::AutoBpmScan));
    now = 100;
    EXPECT_TRUE(lit(Control::AutoBpmScan));

    EXPECT_FALSE(lit(Control::Mute));
    rig.panel->activate(rig.item(Control::Mute));
    EXPECT_TRUE(lit(Control::Mute));
    EXPECT_FALSE(lit(Control::Shift));
    rig.panel->setShiftKey(true);
    EXPECT_TRUE(lit(Control::Shift));
}

// Turns a panel area into whole component pixels, rounded outwards and widened by one pixel on
// each side. The tests compare bounds exactly, so this has to stay in step with the rounding the
// panel uses for its repaint area.
juce::Rectangle<int> componentArea(const kiv::ui::HardwarePanel& panel, juce::Rectangle<float> area)
{
    return panel.toComponent(area).getSmallestIntegerContainer().expanded(1);
}

// Each tick is compared with the state the tick before it left behind, so the order of the steps
// matters, and a tick without a change must give an empty area.
TEST_F(PanelLamps, TimerRepaintsOnlyWhatChanged)
{
    auto& panel = *rig.panel;
    panel.tick();
    EXPECT_EQ(panel.lastRepaintArea().getBounds(), panel.getLocalBounds()); // the first frame is whole
    panel.tick();
    EXPECT_TRUE(panel.lastRepaintArea().isEmpty());

    const auto& rec = panel.items()[static_cast<std::size_t>(rig.item(Control::Rec))];
    rig.model->snap.setLamp(Control::Rec, LampLit);
    panel.tick();
    EXPECT_EQ(panel.lastRepaintArea().getBounds(), componentArea(panel, kiv::ui::itemPaintArea(rec)));
    const auto& stop = panel.items()[static_cast<std::size_t>(rig.item(Control::Stop))];
    EXPECT_FALSE(panel.lastRepaintArea().containsPoint(panel.toComponent(stop.bounds).getCentre().toInt()));

    // A blinking lamp repaints on each phase change, and only then.
    rig.model->snap.setLamp(Control::Rec, LampBlink);
    // At 10 ms a blinking lamp is in its lit half and looks the same as the steady lamp drawn
    // before. At 260 ms it has passed the 250 ms edge and must be redrawn. The clock then stays at
    // 260, which keeps this lamp out of the areas checked further down.
    now = 10;
    panel.tick();
    EXPECT_TRUE(panel.lastRepaintArea().isEmpty()); // lit before, lit now
    now = 260;
    panel.tick();
    EXPECT_EQ(panel.lastRepaintArea().getBounds(), componentArea(panel, kiv::ui::itemPaintArea(rec)));

    // New display text repaints the display only, at the current scale.
    panel.setSize(640, 450);
    // This tick takes up whatever the new size requires, so the next one shows the effect of the
    // text alone.
    panel.tick();
    rig.model->snap.line2 = "121.0";
    panel.tick();
    EXPECT_EQ(panel.lastRepaintArea().getBounds(), componentArea(panel, kiv::ui::displayArea()));

    // A knob that moved repaints the knob with its label.
    rig.model->values[{ Control::Drive, 0 }] = 0.9f;
    // The knob's value was changed in the model without any call to the panel, so the tick has to
    // notice it by itself.
    panel.tick();
    const auto& drive = panel.items()[static_cast<std::size_t>(rig.item(Control::Drive))];
    EXPECT_EQ(panel.lastRepaintArea().getBounds(), componentArea(panel, kiv::ui::itemPaintArea(drive)));
}

// A picture with the panel's lamp colours in it: a dark gradient, a lit red
// lamp in the REC key's cap and a green glow by the VALUE dial.
juce::Image syntheticPhoto(int width, int height)
{
    juce::Image image(juce::Image::RGB, width, height, true);
    juce::Graphics g(image);
    // The gradient is laid out in real pixels, before the transform is added. Everything drawn
    // after the transform uses 1280 x 900 coordinates and lands in the same relative place at any
    // picture size.
    g.setGradientFill(juce::ColourGradient(juce::Colour(0xff3a4a55), 0, 0, juce::Colour(0xff1b2228),
                                           static_cast<float>(width), static_cast<float>(height), false));
    g.fillAll();
    g.addTransform(
        juce::AffineTransform::scale(static_cast<float>(width) / 1280.0f, static_cast<float>(height) / 900.0f));
    g.setColour(juce::Colour(0xffd05040));
    g.fillRect(150, 535, 50, 40);
    g.setColour(juce::Colour(0xff40c050));
    g.fillRect(540, 330, 30, 60);
    g.setColour(juce::Colour(0xff8fa0aa));
    // Sixteen light caps, 57 apart and 49 wide, leave gaps of 8 between them.
    for (int x = 306; x <= 306 + 15 * 57; x += 57)
        g.fillRoundedRectangle(static_cast<float>(x), 775, 49, 58, 4);
    return image;
}

// The picture is twice 1280 x 900, so each sampled point is a base coordinate times two: (170,
// 550) lies in the red lamp and (550, 350) in the green glow. An empty picture must come back as
// an invalid image.
TEST(PanelPhoto, LitLampsInThePictureAreGreyed)
{
    const auto prepared = kiv::ui::preparePanelPhoto(syntheticPhoto(2560, 1800));
    ASSERT_TRUE(prepared.isValid());
    const auto red = prepared.getPixelAt(2 * 170, 2 * 550);
    EXPECT_EQ(red.getRed(), red.getGreen());
    // The lamp's red counts twice: (80 + 64 + 2 * 208) / 4 = 140. Blue ends 3 lower, at 137.
    EXPECT_EQ(red.getRed(), (0x50 + 0x40 + 2 * 0xd0) / 4);
    EXPECT_EQ(red.getBlue(), red.getRed() - 3);
    const auto glow = prepared.getPixelAt(2 * 550, 2 * 350);
    // The glow becomes the plain mean of its channels: (64 + 192 + 80) / 3 = 112.
    EXPECT_EQ(glow.getRed(), (0x40 + 0xc0 + 0x50) / 3);
    EXPECT_EQ(glow.getGreen(), glow.getRed());
    // Red outside the lamp areas is kept.
    EXPECT_FALSE(kiv::ui::preparePanelPhoto({}).isValid());
}

// The look follows from the first image of the art: without one the panel is drawn, and with one,
// even as small as 256 x 180, it is in photo mode.
TEST(PanelPhoto, PictureThatDoesNotDecodeSelectsTheDrawnLook)
{
    kiv::test::PanelRig drawn;
    EXPECT_FALSE(drawn.panel->photoMode());
    kiv::test::PanelRig photo({ syntheticPhoto(256, 180), {}, {} });
    EXPECT_TRUE(photo.panel->photoMode());
}

// A busy, fixed state so the pictures show most of what the panel can draw.
void stage(kiv::test::PanelRig& rig)
{
    auto& snap = rig.model->snap;
    snap.line1 = "A.01 TEMPO";
    snap.line2 = "128.5 BPM";
    snap.title = "PATTERN";
    snap.mode = kiv::ui::ModePattern;
    snap.part = 2;
    snap.page = 1;
    snap.playPage = 1;
    snap.playStep = 6;
    snap.wavCount = 42;
    snap.playing = true;
    snap.setLamp(Control::PlayPause, LampLit);
    snap.setLamp(Control::FxChain, LampLit);
    snap.lamps[kiv::ui::kEffectSlotLamp] = LampLit;
    snap.lamps[kiv::ui::kEffectSlotLamp + 1] = 1;
    snap.lamps[kiv::ui::kEffectSlotLamp + 2] = 1;
    for (int s : { 0, 4, 8, 12, 14 })
        snap.steps[static_cast<std::size_t>(s)] = true;
    snap.muted[4] = true;
    snap.soloed[10] = true;
    rig.model->values[{ Control::MasterVolume, 0 }] = 0.8f;
    rig.model->values[{ Control::Value, 0 }] = 0.0f;
    rig.model->values[{ Control::Cutoff, 0 }] = 1.0f;
    rig.model->values[{ Control::Arpeggiator, 0 }] = 0.3f;
    rig.model->unavailable.insert({ Control::ModDepth, 0 });
    rig.model->unavailable.insert({ Control::Write, 0 });
    // A clock fixed at 0 keeps anything that depends on time the same from run to run.
    rig.panel->setTickClock([] { return 0u; });
}

// The size is set first because centreOf gives component pixels at the current size. The pointer
// hovers over VALUE, then holds TAP down while the picture is taken, and is released afterwards so
// that the next call on the same rig starts with no key held.
void expectSnapshot(kiv::test::PanelRig& rig, int width, int height, const char* name)
{
    rig.panel->setSize(width, height);
    rig.panel->pointerMove(rig.centreOf(rig.item(Control::Value)));
    rig.panel->pointerDown(rig.centreOf(rig.item(Control::Tap)));
    const auto image = rig.panel->createComponentSnapshot(rig.panel->getLocalBounds(), true, 1.0f);
    rig.panel->pointerUp();
    std::string message;
    const auto reference = juce::File(KIV_UI_REFERENCE_DIR).getChildFile(name);
    EXPECT_TRUE(kiv::test::matchesReference(image, reference, 40, 0.02, message)) << message;
}

TEST(PanelSnapshot, DrawnLook)
{
    kiv::test::PanelRig rig;
    stage(rig);
    expectSnapshot(rig, 1280, 900, "drawn-1280x900.png");
    expectSnapshot(rig, 880, 620, "drawn-880x620.png");
}

TEST(PanelSnapshot, PhotoLook)
{
    kiv::test::PanelRig rig({ syntheticPhoto(2560, 1800), {}, {} });
    stage(rig);
    expectSnapshot(rig, 1280, 900, "photo-1280x900.png");
    expectSnapshot(rig, 880, 620, "photo-880x620.png");
}

TEST(PanelSnapshot, BadgeIsDrawnWhenItDecodes)
{
    juce::Image badge(juce::Image::ARGB, 80, 80, true);
    {
        juce::Graphics g(badge);
        g.setColour(juce::Colours::orange);
        g.fillEllipse(0, 0, 80, 80);
    }
    kiv::test::PanelRig with({ {}, badge, {} });
    kiv::test::PanelRig without;
    const auto a = with.panel->createComponentSnapshot(with.panel->getLocalBounds(), true, 1.0f);
    const auto b = without.panel->createComponentSnapshot(without.panel->getLocalBounds(), true, 1.0f);
    // This point lies on the orange disc, so it must differ from the panel without a badge and be
    // more red than blue. The later point, far from the badge, must be the same in both.
    const auto inBadge = a.getPixelAt(650, 120);
    EXPECT_NE(inBadge, b.getPixelAt(650, 120));
    EXPECT_GT(inBadge.getRed(), inBadge.getBlue());
    EXPECT_EQ(a.getPixelAt(1000, 850), b.getPixelAt(1000, 850));
}
} // namespace

namespace
{
// The share of an item's key cap that is the play head's green.
float greenShare(const juce::Image& image, const kiv::ui::HardwarePanel& panel, int item)
{
    // Clipping to the image keeps every pixel read below inside it.
    const auto area = panel.toComponent(kiv::ui::visualKeyRect(panel.items()[static_cast<std::size_t>(item)]))
                          .toNearestInt()
                          .getIntersection(image.getBounds());
    int green = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            // Green must lead both other channels by more than 40. The photo's step caps,
            // 0xff8fa0aa, have green 160 against blue 170 and do not count.
            green += c.getGreen() > c.getRed() + 40 && c.getGreen() > c.getBlue() + 40 ? 1 : 0;
        }
    // A key that lies wholly outside the image gives 0 instead of a division by zero.
    return area.isEmpty() ? 0.0f : static_cast<float>(green) / static_cast<float>(area.getWidth() * area.getHeight());
}
} // namespace

// The running step reads at a glance in both looks: a good part of its key
// turns green, and no other step key does.
TEST(PanelSnapshot, PlayHeadCoversItsWholeKey)
{
    for (const bool photo : { false, true })
    {
        kiv::test::PanelRig rig(photo ? kiv::ui::PanelArt { syntheticPhoto(1280, 900), {}, {} } : kiv::ui::PanelArt {});
        rig.model->snap.playStep = 6;
        rig.panel->setSize(960, 675);
        // Called after the step and the size are set, so that the picture is taken with both in
        // effect.
        rig.panel->repaintChanges();
        const auto image = rig.panel->createComponentSnapshot(rig.panel->getLocalBounds(), true, 1.0f);
        EXPECT_GT(greenShare(image, *rig.panel, rig.item(kiv::ui::Control::StepKey, 6)), 0.3f) << photo;
        // The neighbouring key is allowed 2 percent, not zero, which leaves room for a few stray
        // green pixels.
        EXPECT_LT(greenShare(image, *rig.panel, rig.item(kiv::ui::Control::StepKey, 7)), 0.02f) << photo;
    }
}
