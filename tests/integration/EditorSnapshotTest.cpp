// The editor drawn headless, one picture per page, against stored references
// (regenerated with KIV_UPDATE_SNAPSHOTS=1).
#include "integration/EditorFixture.h"
#include "support/ImageDiff.h"

namespace kiv::test
{
namespace
{
struct EditorSnapshot : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        // Parts 3 and S1 ask for their own outputs, which this host has off,
        // and S2 feeds effect 2: their strips tell where they play.
        processor.settings.ownBus[2] = processor.settings.ownBus[9] = true;
        processor.settings.send[10] = true;
        processor.settings.select[10] = 1;
        // Lamps hold still, and the studio shows a small arranged song.
        Access::panel(*editor).setTickClock([] { return 0u; });
        editSongs(
            [](song::Bank& bank)
            {
                bank.edit.name = "Demo";
                bank.edit.positions = { { 0, 0 }, { 1, 2 }, { 0, -3 } };
                bank.edit.events = { { 1.0, 0, song::EventType::Knob, 2, 37, 64.0f },
                                     { 2.5, 1, song::EventType::Mute, 4, 0, 1.0f } };
            });
        tick();
    }

    void expectSnapshot(const char* name)
    {
        // The editor is opaque: no alpha channel to store.
        const auto image =
            editor->createComponentSnapshot(editor->getLocalBounds(), true, 1.0f).convertedToFormat(juce::Image::RGB);
        std::string message;
        const auto reference = juce::File(KIV_INTEGRATION_REFERENCE_DIR).getChildFile(name);
        EXPECT_TRUE(matchesReference(image, reference, 40, 0.02, message)) << message;
    }
};

TEST_F(EditorSnapshot, HardwarePage)
{
    // The panel's own drawing is checked at full size by its tests; here the
    // page sits under the top bar at the smallest editor size.
    editor->showStudio(false);
    editor->setSize(880, 658);
    expectSnapshot("editor-hardware-880x658.png");
}

TEST_F(EditorSnapshot, StudioPage)
{
    editor->showStudio(true);
    expectSnapshot("editor-studio-1280x940.png");
    editor->setSize(880, 658);
    expectSnapshot("editor-studio-880x658.png");
}
} // namespace
} // namespace kiv::test
