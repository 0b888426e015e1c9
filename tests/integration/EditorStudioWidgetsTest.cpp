// The studio page's own widgets inside the editor: what a user clicks and
// drags there reaches the processor.
#include "integration/EditorFixture.h"
#include "studio/StudioIds.h"
#include "support/MessagePump.h"
#include "synth/Parameter.h"

namespace kiv::test
{
namespace
{
namespace ids = studio::ids;

// Finds studio controls by component ID, operates them as JUCE widgets, then reads the processor's
// songs, settings and synth parts back. SetUp shows the studio page after the base fixture has
// run, and widget() looks controls up on that page. Where a button depends on a processor setting
// written directly, tick() comes between the write and the check.
struct EditorStudioWidgets : EditorFixture
{
    void SetUp() override
    {
        EditorFixture::SetUp();
        editor->showStudio(true);
    }
    template <typename T = juce::Component>
    T& widget(const juce::String& id)
    {
        // A missing ID and a control of another type both end up null here; the throw then fails
        // the test with the ID in its message.
        auto* found = dynamic_cast<T*>(studio().findChildWithID(id));
        if (found == nullptr)
            throw std::runtime_error(("no widget " + id).toStdString());
        return *found;
    }
    void click(const juce::String& id)
    {
        // triggerClick() posts the click as a message, so without the pump the next expectation
        // would read the state from before it.
        widget<juce::Button>(id).triggerClick();
        pumpMessages();
    }
};

TEST_F(EditorStudioWidgets, ArrangementEditsReachTheSongBank)
{
    EXPECT_FALSE(widget(ids::exportMix).isEnabled());
    EXPECT_FALSE(widget(ids::recordEvents).isEnabled());
    click(ids::addPosition);
    click(ids::addPosition);
    // Combo IDs start at 1 and patterns at 0, so ID 5 stores pattern 4. It lands on the position
    // added last, index 1.
    widget<juce::ComboBox>(ids::pattern).setSelectedId(5, juce::sendNotificationSync);
    auto song = processor.copySongs().edit;
    ASSERT_EQ(song.positions.size(), 2u);
    EXPECT_EQ(song.positions[1].pattern, 4);
    EXPECT_TRUE(widget(ids::exportMix).isEnabled());
    EXPECT_TRUE(widget(ids::recordEvents).isEnabled());

    // "Write song" stores the edit song in its slot unless protect is on.
    processor.settings.protect = true;
    tick();
    EXPECT_FALSE(widget(ids::writeSong).isEnabled());
    processor.settings.protect = false;
    tick();
    ASSERT_TRUE(widget(ids::writeSong).isEnabled());
    click(ids::writeSong);
    EXPECT_EQ(processor.copySongs().songs[0].positions.size(), 2u);
}

TEST_F(EditorStudioWidgets, StripsAndTheRecordToggleReachTheProcessor)
{
    click(ids::addPosition);
    // Mixer part 10 is synth part 10 - 9 = 1, and 0.5 * 127 = 63.5 is stored as 64.
    widget<juce::Slider>(juce::String(ids::level) + "10").setValue(0.5, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ(processor.settings.level[10].load(), 0.5f);
    EXPECT_EQ(processor.synthParts.get(1, synth::Parameter::Level), 64);

    playUntil(0.5);
    click(ids::recordEvents);
    ASSERT_TRUE(processor.songCaptureArmed());
    EXPECT_FALSE(widget(ids::exportMix).isEnabled()); // locked while recording
    click(juce::String(ids::mute) + "4");
    EXPECT_TRUE(processor.settings.mute[4].load());
    playUntil(1.0);
    click(ids::recordEvents);
    EXPECT_FALSE(processor.songCaptureArmed());
    const auto song = processor.copySongs().edit;
    // One mute click records the whole strip: level knob, pan knob, mute, solo. That gives four
    // events with the mute at index 2.
    ASSERT_EQ(song.events.size(), 4u);
    EXPECT_EQ(song.events[2].type, song::EventType::Mute);
    EXPECT_EQ(song.events[2].part, 4);
    EXPECT_EQ(song.events[2].value, 1.0f);
    EXPECT_EQ(studio().getNumRows(), 4);
    EXPECT_TRUE(widget(ids::exportMix).isEnabled());
}

TEST_F(EditorStudioWidgets, ExportButtonsStartTheExport)
{
    TempFolder folder;
    prompts.folder = folder.file();
    click(ids::addPosition);
    click(ids::exportStems);
    ASSERT_EQ(prompts.chooserTitles.size(), 1u);
    EXPECT_TRUE(Access::exporting(*editor));
    EXPECT_FALSE(widget(ids::exportMix).isEnabled());
    EXPECT_FALSE(widget(ids::exportStems).isEnabled());
    close(); // cancels it
}
} // namespace
} // namespace kiv::test
