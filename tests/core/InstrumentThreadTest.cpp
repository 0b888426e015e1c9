// The message thread and the audio thread at once, through what they share:
// settings, panel requests, recording rings, the song capture and the reset
// request. Run under ThreadSanitizer in CI.
#include <gtest/gtest.h>

#include "CoreRig.h"
#include "song/Event.h"

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using kiv::test::CoreRig;

TEST(InstrumentThreads, TheMessageThreadEditsWhileBlocksPlay)
{
    CoreRig rig;
    rig.stepsOn(0, { 0, 4, 8, 12 });
    rig.stepsOn(9, { 0, 2, 4, 6, 8, 10, 12, 14 });
    auto& instrument = rig.instrument;
    instrument.settings.bpm = 180;
    instrument.status.running = true;
    instrument.status.recording = true;

    std::atomic<int> blocks { 0 };
    std::atomic<bool> done { false };
    std::thread audio(
        [&]
        {
            while (! done.load())
            {
                rig.block(128);
                blocks.fetch_add(1);
            }
        });

    // The message thread's side: each kind of edit, many times, while blocks run.
    for (int i = 0; i < 2000; ++i)
    {
        instrument.settings.level[static_cast<std::size_t>(i % 14)] = static_cast<float>(i % 100) / 100.0f;
        instrument.settings.bpm = 100 + i % 80;
        instrument.setSynthParameter(9 + i % 5, i % 20, i % 128);
        instrument.panelRequests.push({ kiv::core::PanelRequest::Trigger, i % 14, 60 });
        instrument.panelRequests.push({ kiv::core::PanelRequest::Release, 9 + i % 5, -1 });
        instrument.liveNotes.push({ 9, 60 + i % 12, i % 2 == 1 });
        instrument.captureSongEvent(kiv::song::EventType::Knob, 0, 1, 0.5f);
        if (i % 500 == 0)
            instrument.resetRequest = true;
        kiv::core::NoteRecord record;
        while (instrument.noteRecords.pop(record))
        {
        }
        instrument.takeAsyncUpdateRequest();
    }

    // Let the audio thread run a while longer, then stop it.
    const auto seen = blocks.load();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (blocks.load() < seen + 50 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    done = true;
    audio.join();

    EXPECT_GE(blocks.load(), seen + 50);
    for (const float v : rig.left)
        ASSERT_TRUE(std::isfinite(v));
}
} // namespace
