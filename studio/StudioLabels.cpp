// What the studio page's widgets say of themselves: captions under those that
// show only a value, tooltips, accessible titles, and the values sliders show
// while they are dragged or hovered.
#include "studio/StudioText.h"
#include "studio/StudioView.h"

namespace kiv::studio
{
namespace
{
const juce::Colour captionColour(0xff9fb4c0);

// Turns a level factor into whole percent, so 1.0 reads "100%" and 0.5 reads "50%"; the slider
// keeps its unrounded value.
juce::String levelText(double level) { return juce::String(juce::roundToInt(level * 100.0)) + "%"; }
} // namespace

// Sets the texts that stay the same while the page lives. It gives the captions no bounds:
// layoutCaptions places them whenever the page is laid out.
void StudioView::buildLabels()
{
    const std::pair<juce::Label*, const char*> captions[] = {
        { &songCaption, "Song" },      { &patternCaption, "Pattern" },    { &transposeCaption, "Transpose" },
        { &nameCaption, "Song name" }, { &tempoCaption, "Locked tempo" },
    };
    for (const auto& [caption, text] : captions)
    {
        // Without the notification no label listener takes this first text for an edit.
        caption->setText(text, juce::dontSendNotification);
        caption->setFont(juce::Font(11.0f));
        caption->setColour(juce::Label::textColourId, captionColour);
        caption->setJustificationType(juce::Justification::centredLeft);
        // No border above or below, since a caption is only 13 pixels high and its 11 point text
        // needs all of it.
        caption->setBorderSize({ 0, 2, 0, 2 });
        // Clicks on a caption fall through to the page behind it.
        caption->setInterceptsMouseClicks(false, false);
        addAndMakeVisible(*caption);
    }

    songBox.setTooltip("The song being edited (S.01 to S.64)");
    patternBox.setTooltip("The pattern the selected position plays");
    transposeSlider.setTooltip("Transpose of the selected position's synth parts, in semitones");
    transposeSlider.setTextValueSuffix(" st");
    // The value pops up during a drag but not on hover. Passing the view as parent keeps the popup
    // a child of the page instead of a window on the desktop.
    transposeSlider.setPopupDisplayEnabled(true, false, this);
    addButton.setTooltip("Add a position at the song's end");
    insertButton.setTooltip("Insert a copy of the selected position before it");
    deleteButton.setTooltip("Delete the selected position and its recorded events");
    writeButton.setTooltip("Store the song in its slot");
    tempoLockToggle.setTooltip("Play the whole song at the locked tempo instead of each pattern's own tempo");
    muteHoldToggle.setTooltip("Keep the first position's part mutes for the whole song");
    nameField.setTooltip("The song's name, up to 8 characters");
    tempoSlider.setTooltip("The tempo the song plays at while Tempo lock is on");
    tempoSlider.setPopupDisplayEnabled(true, false, this);
    nextSongBox.setTooltip("The song that plays when this one ends");
    clearButton.setTooltip("Empty the song: needs a second click to confirm");
    recordToggle.setTooltip("Record knob moves, keys, mutes and tempo changes into the song while it plays");
    exportMixButton.setTooltip("Write the song as mix.wav into a folder");
    exportStemsButton.setTooltip("Write mix.wav and one file per part (part-01.wav ... part-14.wav)");
    deleteEventButton.setTooltip("Delete the selected recorded event");
    eraseEventsButton.setTooltip("Delete every recorded event of the selected position");

    for (int part = 0; part < kMixerParts; ++part)
    {
        auto& strip = stripWidgets[std::size_t(part)];
        const auto name = "Part " + partLabel(part);
        // These functions supply the popup's text, so a strip shows percent and a pan reading
        // instead of the raw number. The lambdas capture nothing and so depend on no object's
        // lifetime.
        strip.level.textFromValueFunction = [](double v) { return levelText(v); };
        strip.pan.textFromValueFunction = [](double v) { return panText(v); };
        // Unlike the sliders above, a strip's level and pan also show their value on hover.
        strip.level.setPopupDisplayEnabled(true, true, this);
        strip.pan.setPopupDisplayEnabled(true, true, this);
        strip.level.setTooltip(name + " level");
        strip.pan.setTooltip(name + " pan");
        strip.mute.setTooltip("Mute part " + partLabel(part));
        strip.solo.setTooltip("Solo part " + partLabel(part));
        strip.output.setTooltip("Where part " + partLabel(part) + " plays: Main, Individual 3/4 or its own output");
    }
}

// Reads the widgets' bounds, so it has to run after they are placed; resized calls it last.
void StudioView::layoutCaptions(bool wide)
{
    // Under their widgets: the top row's captions fit above the lane only when
    // the settings do not wrap into a row of their own.
    const int topRow = 74;
    // The top row ends at 73 and its captions span 74 to 87, which clears a lane at 90. On a
    // narrow page the settings row starts at 80 and would be overlapped, so they are hidden.
    for (auto* caption : { &songCaption, &patternCaption, &transposeCaption })
        caption->setVisible(wide);
    songCaption.setBounds(songBox.getX(), topRow, songBox.getWidth(), 13);
    patternCaption.setBounds(patternBox.getX(), topRow, patternBox.getWidth(), 13);
    transposeCaption.setBounds(transposeSlider.getX(), topRow, transposeSlider.getWidth(), 13);
    // These two follow their widgets between the rows. On a narrow page the widgets end at 108 and
    // the captions span 109 to 122, just above the lane at 125.
    nameCaption.setBounds(nameField.getX(), nameField.getBottom() + 1, nameField.getWidth(), 13);
    tempoCaption.setBounds(tempoSlider.getX(), tempoSlider.getBottom() + 1, tempoSlider.getWidth(), 13);
}
} // namespace kiv::studio
