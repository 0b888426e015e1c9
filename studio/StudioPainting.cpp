// The studio page's own drawing (titles, the timeline lane with its positions
// and event dots, the strip labels), the event list rows, and the mouse on the lane.
#include "studio/StudioText.h"
#include "studio/StudioView.h"

#include <algorithm>
#include <cmath>

namespace kiv::studio
{
namespace
{
constexpr int kLaneLeft = 20;
constexpr int kLaneHeight = 100;
// Pixels the lane scrolls for a wheel delta of 1.0.
constexpr float kWheelPixels = 80.0f;

const juce::Colour background(0xff17222a);
const juce::Colour laneColour(0xff253a46);
const juce::Colour positionColour(0xff4a8caa);
const juce::Colour selectedColour(0xffe99763);
const juce::Colour eventDotColour(0xffffd46e);
const juce::Colour oddRowColour(0xff22333d);
const juce::Colour evenRowColour(0xff1b2b35);
const juce::Colour playHeadColour(0xfff4f1e8);
const juce::Colour readoutColour(0xffb8cbd6);
const juce::Colour playsElsewhereColour(0xffffd46e);
} // namespace

// Draws everything that is not a child widget, from the song being edited and the last transport
// state shown. Vertical places below the lane are offsets from laneTop, so they shift with the
// narrow layout by themselves.
void StudioView::paint(juce::Graphics& g)
{
    const int w = getWidth();
    const int top = laneTop();
    g.fillAll(background);

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(20.0f));
    g.drawText("SONG ARRANGEMENT", 20, 8, 310, 28, juce::Justification::centredLeft);

    g.setColour(laneColour);
    g.fillRoundedRectangle(juce::Rectangle<float>(float(kLaneLeft), float(top), float(w - 40), float(kLaneHeight)),
                           6.0f);

    const auto& song = bank.edit;
    const auto line = timeline();
    // Start of each position in quarters, with one more entry at the end for the song's end; the
    // loop below relies on it when it reads starts[i + 1] for the last position.
    const auto& starts = line.starts;
    const float right = float(w - 20);
    const float zoom = pixelsPerQuarter;
    // Blocks and dots are drawn inside the lane only, however far the scroll.
    g.saveState();
    g.reduceClipRegion(kLaneLeft, top, std::max(w - 40, 0), kLaneHeight);
    const juce::Font labelFont(12.0f);
    g.setFont(labelFont);
    for (std::size_t i = 0; i < song.positions.size(); ++i)
    {
        // Quarters to pixels: at 20 pixels a quarter and a scroll of 100, a position starting at
        // quarter 16 lies at 20 + 320 - 100 = 240. mouseDown inverts this formula, so the two must
        // change together.
        const float x = float(kLaneLeft) + zoom * float(starts[i]) - scroll;
        const float width = zoom * float(starts[i + 1] - starts[i]);
        if (x + width < float(kLaneLeft) || x > right)
            continue;
        g.setColour(i == selectedPosition ? selectedColour : positionColour);
        // One pixel is left free on either side to separate neighbours, and a very short position
        // still gets a block 3 pixels wide.
        g.fillRoundedRectangle(x + 1.0f, float(top + 6), std::max(width - 2.0f, 3.0f), 54.0f, 3.0f);
        const auto& position = song.positions[i];
        g.setColour(juce::Colours::black);
        const juce::Rectangle<float> label(x + 5.0f, float(top + 9), width - 8.0f, 20.0f);
        g.drawText(blockLabel(int(i), position.pattern, label.getWidth(), labelFont), label,
                   juce::Justification::centredLeft, false);
        const auto offset = noteOffsetText(position.noteOffset);
        // A zero offset is not drawn, and one too wide for its block is left out instead of being
        // cut.
        if (position.noteOffset != 0 && labelFont.getStringWidthFloat(offset) <= label.getWidth())
            g.drawText(offset, label.withY(float(top + 33)), juce::Justification::centredLeft, false);
    }

    g.setColour(eventDotColour);
    for (const auto& event : song.events)
    {
        // Skipped because an event without its position has no start to be placed by.
        if (event.position >= song.positions.size())
            continue;
        // Moves the 4 pixel dot left by half its width, to centre it on the event's beat.
        const float x = float(kLaneLeft) + zoom * float(starts[event.position] + event.beat) - scroll - 2.0f;
        if (x >= float(kLaneLeft) && x <= right)
            g.fillRect(x, float(top + 70), 4.0f, 4.0f);
    }

    // The play head, where the audio last left the song.
    const float head = float(kLaneLeft) + zoom * float(shownTransport.quarter) - scroll;
    if (! song.positions.empty() && head >= float(kLaneLeft) && head <= right)
    {
        g.setColour(playHeadColour);
        g.fillRect(head - 1.0f, float(top + 2), 2.0f, float(kLaneHeight - 18));
        juce::Path marker;
        marker.addTriangle(head - 5.0f, float(top), head + 5.0f, float(top), head, float(top + 7));
        g.fillPath(marker);
    }
    g.restoreState();

    // Where the song stands: its position, the beat in it and the tempo heard.
    g.setColour(readoutColour);
    g.setFont(juce::Font(14.0f));
    juce::String readout = "No positions";
    if (! song.positions.empty())
    {
        // A negative result means the play head is in no position, which reads as the end of the
        // song.
        const int at = song::positionAt(starts, shownTransport.quarter);
        if (at < 0)
            readout = "End of song";
        else
            readout = "Position " + juce::String(at + 1).paddedLeft('0', 3) + "   beat "
                      + juce::String(shownTransport.quarter - starts[std::size_t(at)] + 1.0, 2);
        // A tempo of zero or less is left out of the readout.
        if (shownTransport.tempo > 0.0)
            readout << "   " << juce::String(shownTransport.tempo, 2) << " BPM";
    }
    // The readout gives way on a narrow page: it ends where the zoom label begins, and its width
    // stops at zero.
    g.drawText(readout, 512, 8, std::max(w - 512 - 124, 0), 26, juce::Justification::centredLeft, true);
    g.drawText("Zoom", w - 124, 8, 40, 26, juce::Justification::centredRight, false);

    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(17.0f));
    g.drawText("MIXER", 20, top + 152, 200, 25, juce::Justification::centredLeft);
    g.drawText("RECORDED EVENTS", 20, top + 395, 240, 25, juce::Justification::centredLeft);
    // Must stay equal to the pitch in resized, or the part labels no longer stand over their
    // strips.
    const int s = std::max(40, (w - 40) / kMixerParts);
    g.setFont(juce::Font(14.0f));
    for (int k = 0; k < kMixerParts; ++k)
        g.drawText(partLabel(k), 20 + k * s, top + 179, s - 4, 20, juce::Justification::centred);
    g.setFont(juce::Font(12.0f));
    g.setColour(playsElsewhereColour);
    for (int k = 0; k < kMixerParts; ++k)
    {
        const auto& plays = playsOn[std::size_t(k)];
        // Shown only where the part is heard on another output than the one chosen in its strip.
        // The arrow is three UTF-8 bytes, which need CharPointer_UTF8 because a plain char pointer
        // is read as ASCII.
        if (plays.isNotEmpty() && plays != outputText(strips[std::size_t(k)].output))
            g.drawText(juce::String(juce::CharPointer_UTF8("\xe2\x86\x92 ")) + plays, 20 + k * s, top + 224, s - 4, 14,
                       juce::Justification::centred);
    }
}

// The list can ask for rows past the last event to fill its height; those get their background and
// no text.
void StudioView::paintListBoxItem(int row, juce::Graphics& g, int width, int height, bool selected)
{
    const auto& events = bank.edit.events;
    g.fillAll(selected ? positionColour : (row % 2 == 1 ? oddRowColour : evenRowColour));
    if (row < 0 || row >= int(events.size()))
        return;
    g.setColour(juce::Colours::white);
    g.setFont(juce::Font(14.0f));
    g.drawText(eventRowText(events[std::size_t(row)]), 8, 0, width - 8, height, juce::Justification::centredLeft, true);
}

// Selects the clicked position, then moves the play position into it. While recording, clicks do
// nothing, so neither can change during a take.
void StudioView::mouseDown(const juce::MouseEvent& event)
{
    if (recording)
        return;
    const int index = positionUnder(event.position);
    if (index < 0)
        return;
    selectedPosition = std::size_t(index);
    sync();
    repaint();
    if (onPositionSelected)
        onPositionSelected(index);
    // The play position goes there too, on the beat at or before the click.
    const auto starts = timeline().starts;
    const double start = starts[std::size_t(index)];
    // With the numbers from paint, a click at x = 290 gives (290 - 20 + 100) / 20 = quarter 18.5.
    // In a position starting at 16 that is beat 2.5, floored to 2, so the seek goes to 18.
    const double quarter = (double(event.position.x) - kLaneLeft + double(scroll)) / double(pixelsPerQuarter);
    // Capped at the position's length; the seek below also keeps it from falling before the start.
    const double beat = std::min(std::floor(quarter - start), starts[std::size_t(index) + 1] - start);
    if (onSeek)
        onSeek(start + std::max(beat, 0.0));
}

void StudioView::mouseWheelMove(const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // Outside the lane the event goes to the base class, which passes it on to the parent.
    if (! inLane(event.position))
    {
        juce::Component::mouseWheelMove(event, wheel);
        return;
    }
    // A vertical wheel scrolls the song as a horizontal one does.
    const float delta = std::abs(wheel.deltaX) > std::abs(wheel.deltaY) ? wheel.deltaX : wheel.deltaY;
    // A positive delta scrolls back towards the start: 0.25 moves the lane by 20 pixels. The clamp
    // keeps the scroll between the song's start and maxScroll.
    scroll = std::clamp(scroll - kWheelPixels * delta, 0.0f, maxScroll());
    updateLaneScroll();
    repaint();
}
} // namespace kiv::studio
