// A bounce right after a project opens: the restore reloads the sample
// folders in the background, and an offline render must not play while they
// load. Reopening a project whose folders are loaded already changes nothing
// that sounds.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"
#include "state/StateSupport.h"
#include "support/DawPlayHead.h"
#include "support/KitFolder.h"

#include <filesystem>
#include <vector>

namespace
{
// A project on a large drum folder (it takes a while to load), a folder of
// its own per test: ctest runs them side by side.
struct OfflineBounceProject
{
    explicit OfflineBounceProject(const char* folder) : kit(kiv::test::kitWith(folder, 207, 20000))
    {
        KIVStudioProcessor author;
        author.loadDrumFolder(kit.string());
        document = kiv::test::saveState(author);
    }
    ~OfflineBounceProject() { std::filesystem::remove_all(kit); }
    std::filesystem::path kit;
    juce::MemoryBlock document;
};

struct OfflineBounceRig
{
    explicit OfflineBounceRig(bool offline)
    {
        head.sampleRate = 48000.0;
        p.setPlayHead(&head);
        p.setNonRealtime(offline);
        p.prepareToPlay(48000.0, 512);
    }
    void render(int blocks, std::vector<float>& out)
    {
        juce::AudioBuffer<float> buffer(2, 512);
        juce::MidiBuffer midi;
        for (int i = 0; i < blocks; ++i)
        {
            buffer.clear();
            midi.clear();
            p.processBlock(buffer, midi);
            out.insert(out.end(), buffer.getReadPointer(0), buffer.getReadPointer(0) + 512);
            head.advance(512);
        }
    }
    bool kitLoaded() const { return p.drumLoadedCount() == 207; }

    KIVStudioProcessor p;
    kiv::test::DawPlayHead head;
};
} // namespace

TEST(OfflineBounce, StartedRightAfterARestoreItPlaysTheLoadedFolders)
{
    const OfflineBounceProject project("kiv-offline-bounce-at-once");
    std::vector<float> atOnce, afterLoading, withoutKit;
    {
        OfflineBounceRig rig(true);
        kiv::test::restoreState(rig.p, project.document);
        rig.render(100, atOnce);
    }
    {
        OfflineBounceRig rig(true);
        kiv::test::restoreState(rig.p, project.document);
        ASSERT_TRUE(kiv::test::waitFor([&] { return rig.kitLoaded(); }));
        rig.render(100, afterLoading);
    }
    {
        OfflineBounceRig rig(true);
        rig.render(100, withoutKit);
    }
    EXPECT_TRUE(atOnce == afterLoading);
    EXPECT_FALSE(afterLoading == withoutKit) << "the kit is heard";
}

TEST(OfflineBounce, ReopeningAProjectWithItsFoldersLoadedCutsNoSound)
{
    // As a host does when it opens the project again (or once more after
    // instantiating): the same document, its banks already playing.
    const OfflineBounceProject project("kiv-offline-bounce-reopened");
    std::vector<float> reopened, untouched;
    for (const bool reopen : { true, false })
    {
        OfflineBounceRig rig(false);
        kiv::test::restoreState(rig.p, project.document);
        ASSERT_TRUE(kiv::test::waitFor([&] { return rig.kitLoaded(); }));
        auto& out = reopen ? reopened : untouched;
        // Into the first hits of the groove, then the document again.
        rig.render(3, out);
        if (reopen)
        {
            const auto loads = rig.p.drumBankPublications();
            kiv::test::restoreState(rig.p, project.document);
            ASSERT_TRUE(kiv::test::waitFor([&] { return rig.p.drumBankPublications() > loads; }));
        }
        rig.render(60, out);
    }
    EXPECT_TRUE(reopened == untouched);
}
