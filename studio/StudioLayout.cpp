// Where the studio page's widgets sit. From 1040 pixels on the settings share
// the top rows with the arrangement buttons; a narrower page wraps them into a
// row of their own and moves everything below down by 35 pixels.
#include "studio/StudioView.h"

#include <algorithm>

namespace kiv::studio
{
namespace
{
constexpr int kWideWidth = 1040;
constexpr int kNarrowDrop = 35;
} // namespace

// The top edge of the lane, 90 or 125, from which paint measures its titles and strip labels. It
// must test the same width as resized, or the drawing and the widgets drift apart.
int StudioView::laneTop() const { return getWidth() >= kWideWidth ? 90 : 90 + kNarrowDrop; }

void StudioView::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    const bool wide = w >= kWideWidth;

    songBox.setBounds(20, 45, 110, 28);
    patternBox.setBounds(145, 45, 100, 28);
    transposeSlider.setBounds(255, 45, 110, 28);
    addButton.setBounds(380, 45, 115, 28);
    insertButton.setBounds(505, 45, 75, 28);
    deleteButton.setBounds(590, 45, 75, 28);
    writeButton.setBounds(675, 45, 105, 28);

    if (wide)
    {
        // The rightmost of these ends at 1020, which leaves a 20 pixel margin at the smallest wide
        // width of 1040.
        tempoLockToggle.setBounds(790, 45, 110, 28);
        muteHoldToggle.setBounds(905, 45, 100, 28);
        nameField.setBounds(470, 198, 125, 28);
        tempoSlider.setBounds(605, 198, 140, 28);
        nextSongBox.setBounds(755, 198, 135, 28);
        clearButton.setBounds(900, 198, 120, 28);
    }
    else
    {
        tempoLockToggle.setBounds(20, 80, 110, 28);
        muteHoldToggle.setBounds(140, 80, 100, 28);
        nameField.setBounds(250, 80, 125, 28);
        tempoSlider.setBounds(385, 80, 145, 28);
        nextSongBox.setBounds(540, 80, 135, 28);
        clearButton.setBounds(685, 80, 120, 28);
    }

    // Added to everything below the lane, to match the shift in laneTop.
    const int drop = wide ? 0 : kNarrowDrop;
    recordToggle.setBounds(20, 198 + drop, 130, 28);
    exportMixButton.setBounds(160, 198 + drop, 115, 28);
    exportStemsButton.setBounds(285, 198 + drop, 165, 28);

    // The pitch of the strips, computed the same way in paint for their labels. At 1040 pixels and
    // 14 parts it is 1000 / 14 = 71. The floor of 40 keeps the controls usable, but below 600
    // pixels the last strips run past the right edge.
    const int s = std::max(40, (w - 40) / kMixerParts);
    for (int k = 0; k < kMixerParts; ++k)
    {
        auto& strip = stripWidgets[std::size_t(k)];
        const int x = 25 + k * s;
        strip.output.setBounds(x - 2, 292 + drop, s - 6, 20);
        strip.level.setBounds(x, 328 + drop, s - 10, 84);
        strip.pan.setBounds(x - 2, 417 + drop, s - 6, 20);
        strip.mute.setBounds(x - 2, 442 + drop, (s - 8) / 2, 22);
        // Mute and solo halve the strip: at a pitch of 71 both are 31 wide, with one pixel between
        // them.
        strip.solo.setBounds(x + s / 2 - 5, 442 + drop, (s - 8) / 2, 22);
    }

    deleteEventButton.setBounds(270, 483 + drop, 120, 26);
    eraseEventsButton.setBounds(400, 483 + drop, 175, 26);
    const int listTop = 515 + drop;
    // Negative on a short page, hence the zero height below.
    const int listHeight = h - listTop - 20;
    eventList.setBounds(20, listTop, std::max(w - 40, 0), listHeight < 1 ? 0 : listHeight);
    layoutTransport();
    layoutCaptions(wide);
}
} // namespace kiv::studio
