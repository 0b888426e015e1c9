// The stand-alone program with no audio device: PLAY does not pretend.
#include "EditorFixture.h"
#include "integration/IntegratedModel.h"

namespace
{
using kiv::test::Access;
using kiv::ui::Control;

std::unique_ptr<KIVStudioProcessor> makeStandaloneProcessor()
{
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Standalone);
    auto processor = std::make_unique<KIVStudioProcessor>();
    juce::AudioProcessor::setTypeOfNextNewPlugin(juce::AudioProcessor::wrapperType_Undefined);
    return processor;
}

TEST(StandaloneAudio, WithoutAnAudioDevicePlaySaysSoAndDoesNotRun)
{
    const auto processor = makeStandaloneProcessor(); // no device: never prepared
    kiv::test::FakePrompts prompts;
    kiv::integration::MainEditor editor(*processor);
    prompts.install(editor);
    auto& model = Access::panel(editor).model();
    const auto expected = juce::String(
        juce::CharPointer_UTF8("No audio output device: choose one in Options \xe2\x86\x92 Audio settings"));

    model.press(Control::PlayPause, 0, true);
    model.press(Control::PlayPause, 0, false);
    EXPECT_FALSE(processor->status.running.load());
    EXPECT_EQ(model.snapshot().lamps[static_cast<std::size_t>(Control::PlayPause)], kiv::ui::LampOff);
    EXPECT_EQ(model.snapshot().title, "NO AUDIO OUTPUT");
    Access::tick(editor);
    ASSERT_EQ(prompts.notices.size(), 1u);
    EXPECT_EQ(prompts.notices[0].message, expected);
    EXPECT_FALSE(prompts.notices[0].ok);
    Access::tick(editor); // told once per attempt
    EXPECT_EQ(prompts.notices.size(), 1u);

    // Started another way, the transport is stopped on the next tick.
    processor->status.running = true;
    Access::tick(editor);
    EXPECT_FALSE(processor->status.running.load());
    EXPECT_EQ(prompts.notices.size(), 2u);

    // With a device running, PLAY plays; a device that stops stops it.
    processor->prepareToPlay(48000.0, 512);
    model.press(Control::PlayPause, 0, true);
    EXPECT_TRUE(processor->status.running.load());
    EXPECT_NE(model.snapshot().title, "NO AUDIO OUTPUT");
    processor->releaseResources();
    Access::tick(editor);
    EXPECT_FALSE(processor->status.running.load());
    EXPECT_EQ(prompts.notices.size(), 3u);
}

TEST(StandaloneAudio, APluginIsNeverRefused)
{
    KIVStudioProcessor processor; // a plug-in before its host prepares it
    kiv::integration::IntegratedModel<KIVStudioProcessor> model(processor);
    model.press(Control::PlayPause, 0, true);
    EXPECT_TRUE(processor.status.running.load());
}
} // namespace
