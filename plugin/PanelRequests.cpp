// What the front panel asks of the processor beyond ordinary edits: a read of
// the current pattern for the display, live-note releases while recording, and
// parts played and released from the panel.
#include "plugin/KIVStudioProcessor.h"

#include <algorithm>

// Fills only what the query asks for; a selector left at -1 keeps the view's default, such as note
// 60. Values are copied out while the lock is held, because `pattern` refers into the store and
// must not be used after it is released.
kiv::plugin::PanelPatternView KIVStudioProcessor::panelPatternView(const kiv::plugin::PanelPatternQuery& query) const
{
    kiv::plugin::PanelPatternView view;
    const std::lock_guard<std::mutex> lock(storeMutex);
    const auto& pattern = store->patternForPlay(store->current());
    const int step = std::clamp(query.step, 0, kiv::seq::kMaxSteps - 1);
    if (query.part >= 0 && query.part < kiv::seq::kTracks)
    {
        const auto& cell = pattern.steps[static_cast<std::size_t>(query.part)][static_cast<std::size_t>(step)];
        view.note = cell.note;
        view.gate = cell.gate;
    }
    if (query.motionTarget >= 0)
        view.motionValue = pattern.motionValue(query.motionTarget, query.motionLane, step);
    if (query.flagsPart >= 0 && query.flagsPart < kiv::seq::kTracks)
    {
        // Pages are 16 steps apart: page 2 covers steps 32 to 47, and the clamp to page 7 ends the
        // reads at step 127.
        const auto first = static_cast<std::size_t>(std::clamp(query.page, 0, 7)) * 16;
        const auto& part = pattern.steps[static_cast<std::size_t>(query.flagsPart)];
        for (std::size_t i = 0; i < 16; ++i)
            view.flags[i] = part[first + i].trigger != 0;
    }
    if (query.rollPart >= 0 && query.rollPart < kiv::core::kDrumParts)
        view.roll = pattern.rollParts[static_cast<std::size_t>(query.rollPart)];
    view.arpScale = pattern.arpScale;
    view.pages = pattern.length;
    view.lastStep = pattern.lastStep;
    return view;
}

// Does nothing unless recording is on. False therefore means a bad part, no recording or a refused
// push, and only the last is counted as an overflow.
bool KIVStudioProcessor::queueLivePatternRelease(int part)
{
    if (part < 0 || part >= kiv::core::kParts || ! status.recording.load())
        return false;
    if (! instrument.liveNotes.push({ part, -1, true }))
    {
        kiv::core::saturatingIncrement(status.recordQueueOverflow);
        return false;
    }
    return true;
}

namespace
{
// Shared by both panel requests, so that a refused push is counted in one place and reported to
// the caller as false.
bool pushPanelRequest(kiv::core::PanelRequestRing& ring, std::atomic<int>& drops,
                      const kiv::core::PanelRequest& request)
{
    if (ring.push(request))
        return true;
    kiv::core::saturatingIncrement(drops);
    return false;
}
} // namespace

bool KIVStudioProcessor::requestPanelTrigger(int part, int note)
{
    if (part < 0 || part >= kiv::core::kParts)
        return false;
    return pushPanelRequest(instrument.panelRequests, panelRequestDrops,
                            { kiv::core::PanelRequest::Trigger, part, note });
}

bool KIVStudioProcessor::requestPanelRelease(int part)
{
    // Parts below the first synth part take no release; they are refused here without counting as
    // a drop.
    if (part < kiv::core::kFirstSynthPart || part >= kiv::core::kParts)
        return false;
    return pushPanelRequest(instrument.panelRequests, panelRequestDrops,
                            { kiv::core::PanelRequest::Release, part, -1 });
}
