// The timeline's transport and view: play and stop, the play head read from
// the instrument, following it, the scroll bounded to the song with its bar,
// the zoom, and what a position block says of itself.
#include "studio/StudioIds.h"
#include "studio/StudioText.h"
#include "studio/StudioView.h"

#include <algorithm>
#include <cmath>

namespace kiv::studio
{
namespace
{
// Margin in pixels on both sides of the lane: a view 800 wide shows 800 - 2 * 20 = 760 pixels of
// song.
constexpr int kTimelineLeft = 20;
constexpr int kTimelineHeight = 100;
constexpr float kScrollMargin = 24.0f; // room past the song's end
constexpr float kMinZoom = 2.0f;
constexpr float kMaxZoom = 112.0f;
// Factor of one zoom step: from 14 pixels per quarter, one step in gives 21.
constexpr float kZoomStep = 1.5f;
constexpr int kTransportHz = 30;
} // namespace

void StudioView::buildTransport()
{
    playButton.setComponentID(ids::play);
    followToggle.setComponentID(ids::follow);
    zoomInButton.setComponentID(ids::zoomIn);
    zoomOutButton.setComponentID(ids::zoomOut);
    laneScroll.setComponentID(ids::laneScroll);

    playButton.setTitle("Play or stop the song");
    playButton.setTooltip("Play or stop the song from the play head (Space)");
    // The button keeps no on/off state of its own; refreshTransport sets its text from what the
    // instrument reports.
    playButton.setClickingTogglesState(false);
    followToggle.setTooltip("Keep the play head in view while the song plays");
    followToggle.setToggleState(follow, juce::dontSendNotification);
    zoomInButton.setTitle("Zoom in");
    zoomInButton.setTooltip("Zoom in on the timeline");
    zoomOutButton.setTitle("Zoom out");
    zoomOutButton.setTooltip("Zoom out of the timeline");
    laneScroll.setTitle("Timeline scroll");
    laneScroll.setAutoHide(true);
    laneScroll.addListener(this);

    playButton.onClick = [this] { togglePlay(); };
    // Switching Follow on while the song plays moves the scroll to the play head at once if it is
    // out of view.
    followToggle.onClick = [this]
    {
        follow = followToggle.getToggleState();
        followPlayHead();
    };
    zoomInButton.onClick = [this] { zoomBy(1); };
    zoomOutButton.onClick = [this] { zoomBy(-1); };
    for (juce::Component* c :
         { static_cast<juce::Component*>(&playButton), static_cast<juce::Component*>(&followToggle),
           static_cast<juce::Component*>(&zoomInButton), static_cast<juce::Component*>(&zoomOutButton),
           static_cast<juce::Component*>(&laneScroll) })
    {
        // Space belongs to the transport: a clicked button keeps no focus to take it.
        c->setMouseClickGrabsKeyboardFocus(false);
        addAndMakeVisible(*c);
    }
    // From here on timerCallback can run, until the destructor stops the timer.
    startTimerHz(kTransportHz);
}

// Places the transport buttons from the left edge and the zoom buttons from the right, and lays
// the scroll bar inside the lane's bottom edge. A new width changes how much song is visible, so
// the scroll is bounded again at the end.
void StudioView::layoutTransport()
{
    const int w = getWidth();
    playButton.setBounds(340, 8, 76, 26);
    followToggle.setBounds(424, 8, 80, 26);
    zoomInButton.setBounds(w - 48, 8, 28, 26);
    zoomOutButton.setBounds(w - 80, 8, 28, 26);
    laneScroll.setBounds(kTimelineLeft + 4, laneTop() + kTimelineHeight - 14, std::max(w - 48, 0), 10);
    clampScroll();
}

// A song of 100 quarters at 14 pixels is 1400 wide; with 760 visible the limit is 1400 + 24 - 760
// = 664. A song that fits gives 0.
float StudioView::maxScroll() const
{
    const float songWidth = pixelsPerQuarter * float(timeline().length());
    const float visible = float(std::max(getWidth() - 2 * kTimelineLeft, 0));
    return std::max(0.0f, songWidth + kScrollMargin - visible);
}

// Restores the rule that scroll lies in 0..maxScroll() and moves the bar to match. Call it after a
// change of song length, view width, zoom or scroll; it does not repaint.
void StudioView::clampScroll()
{
    scroll = std::clamp(scroll, 0.0f, maxScroll());
    updateLaneScroll();
}

void StudioView::updateLaneScroll()
{
    // At least 1, so the bar's range is not empty in a very narrow view.
    const double visible = std::max(getWidth() - 2 * kTimelineLeft, 1);
    // The limit adds the visible width because the bar's start can go no further than the limit
    // less its thumb: 664 + 760 = 1424 lets the start reach 664. No notification is sent, so
    // scrollBarMoved is not called back from here.
    laneScroll.setRangeLimits(0.0, double(maxScroll()) + visible, juce::dontSendNotification);
    laneScroll.setCurrentRange(double(scroll), visible, juce::dontSendNotification);
}

void StudioView::scrollBarMoved(juce::ScrollBar*, double start)
{
    // The bar already stands where the user put it, so only the scroll is taken over. While
    // following, the next transport change pulls the view back if the play head is outside it.
    scroll = std::clamp(float(start), 0.0f, maxScroll());
    repaint();
}

void StudioView::zoomBy(int steps)
{
    const float visible = float(std::max(getWidth() - 2 * kTimelineLeft, 0));
    // The song time at the lane's middle is kept and put back there after the zoom. With scroll
    // 100, 760 visible and zoom 14 it is 480 / 14 = 34.29 quarters; at zoom 21 the scroll becomes
    // 720 - 380 = 340. Near the song's ends clampScroll may shift it.
    const float middle = (scroll + visible / 2.0f) / pixelsPerQuarter;
    const float zoom = std::clamp(pixelsPerQuarter * std::pow(kZoomStep, float(steps)), kMinZoom, kMaxZoom);
    // An exact comparison works here because std::clamp returns the limit itself once it is
    // reached.
    if (zoom == pixelsPerQuarter)
        return;
    pixelsPerQuarter = zoom;
    scroll = middle * zoom - visible / 2.0f;
    clampScroll();
    zoomInButton.setEnabled(pixelsPerQuarter < kMaxZoom);
    zoomOutButton.setEnabled(pixelsPerQuarter > kMinZoom);
    repaint();
}

// Asks for the opposite of the last state read, then reads the transport again so the button need
// not wait for the next timer tick. With a host driving, or without a callback, nothing happens.
void StudioView::togglePlay()
{
    if (shownTransport.hostDriven || ! onTransport)
        return;
    onTransport(! shownTransport.running);
    refreshTransport();
}

bool StudioView::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::spaceKey)
    {
        togglePlay();
        // Space counts as used even when togglePlay had nothing to do, so it does not travel on to
        // a parent component.
        return true;
    }
    return false;
}

void StudioView::timerCallback()
{
    // A hidden page skips the reading; the first tick after it shows again catches up.
    if (isShowing())
        refreshTransport();
}

void StudioView::refreshTransport()
{
    if (! readTransport)
        return;
    const auto now = readTransport();
    // The old and new states are compared before the new one is stored, so an idle transport costs
    // no repaint.
    const bool moved = now.quarter != shownTransport.quarter || now.playing != shownTransport.playing
                       || now.tempo != shownTransport.tempo;
    const bool runChanged = now.running != shownTransport.running || now.hostDriven != shownTransport.hostDriven;
    // Stored before followPlayHead runs, because that reads the play head from shownTransport.
    shownTransport = now;
    if (runChanged)
    {
        playButton.setButtonText(now.running ? "Stop" : "Play");
        playButton.setEnabled(! now.hostDriven);
        playButton.setTooltip(now.hostDriven ? "The host's transport plays the song"
                                             : "Play or stop the song from the play head (Space)");
    }
    if (moved || runChanged)
    {
        followPlayHead();
        // Only the readout and the lane show the transport: the mixer and the
        // event list below need no repaint 30 times a second.
        repaint(0, 0, getWidth(), laneTop() + kTimelineHeight);
    }
}

// Changes the scroll only; the repaint is left to the caller.
void StudioView::followPlayHead()
{
    if (! follow || ! shownTransport.playing)
        return;
    const float visible = float(std::max(getWidth() - 2 * kTimelineLeft, 0));
    const float x = pixelsPerQuarter * float(shownTransport.quarter) - scroll;
    // A page at a time: the head leaving the lane brings the next page in.
    if (x < 0.0f || x > visible - kScrollMargin)
    {
        // Puts the head 24 pixels from the left edge. With 760 visible, a head past 736 turns the
        // page, and so does one that jumped back left of the view. At the song's start the result
        // is negative and clampScroll makes it 0.
        scroll = pixelsPerQuarter * float(shownTransport.quarter) - kScrollMargin;
        clampScroll();
    }
}

bool StudioView::inLane(juce::Point<float> at) const
{
    const int top = laneTop();
    return at.x >= float(kTimelineLeft) && at.x <= float(getWidth() - kTimelineLeft) && at.y >= float(top)
           && at.y <= float(top + kTimelineHeight);
}

int StudioView::positionUnder(juce::Point<float> at) const
{
    if (! inLane(at))
        return -1;
    // Undoes the drawing offset: x = 160 with scroll 0 and zoom 14 is (160 - 20) / 14 = 10
    // quarters.
    const double quarter = (double(at.x) - kTimelineLeft + double(scroll)) / double(pixelsPerQuarter);
    return song::positionAt(timeline().starts, quarter);
}

juce::String StudioView::blockLabel(int position, int pattern, float width, const juce::Font& font)
{
    // Each form names the pattern whole, so no two blocks read alike.
    for (const auto& text : { positionLabel(position, pattern), patternName(pattern) })
        if (font.getStringWidthFloat(text) <= width)
            return text;
    return {};
}

juce::String StudioView::getTooltip() { return tooltipAt(getMouseXYRelative().toFloat()); }

juce::String StudioView::tooltipAt(juce::Point<float> at) const
{
    const int index = positionUnder(at);
    const auto& song = bank.edit;
    // Covers both the -1 for a point outside the lane and an index past the last position.
    if (index < 0 || std::size_t(index) >= song.positions.size())
        return {};
    const auto& position = song.positions[std::size_t(index)];
    const auto line = timeline();
    const auto i = std::size_t(index);
    juce::String text = "Position " + juce::String(index + 1) + ": pattern " + patternName(position.pattern);
    if (position.noteOffset != 0)
        text << ", transpose " << noteOffsetText(position.noteOffset);
    // A position's length is the distance to the next start, so starts needs one entry more than
    // there are positions. The tempo is added only where the timeline has one for this position.
    text << ", " << juce::String(line.starts[i + 1] - line.starts[i], 2) << " quarters";
    if (i < line.tempos.size())
        text << " at " << juce::String(line.tempos[i], 2) << " BPM";
    return text;
}
} // namespace kiv::studio
