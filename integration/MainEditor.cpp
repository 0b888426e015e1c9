// The editor's construction, top bar, layout, tabs, timer and closing.
#include "integration/MainEditor.h"

#include "integration/IntegratedModel.h"
#include "plugin/KIVStudioProcessor.h"
#include "plugin/KitImportJob.h"
#include "plugin/SongExportJob.h"
#include "plugin/SongMidiFileJob.h"

#include <algorithm>

namespace kiv::integration
{
namespace
{
constexpr int kWidth = 1280;
constexpr int kHeight = 940;
constexpr int kTimerHz = 15;
constexpr int kPublishEveryTicks = 7; // about 0.47 s
constexpr int kPcmWaves = 76;

// Combo box id 0 means "nothing selected", so Auto, stored as 0 seconds, uses id 1. The other
// choices use their seconds as the id.
int tailSelectorId(int seconds) { return seconds == 0 ? 1 : seconds; }
} // namespace

// The editor holds two pages, the hardware panel and the studio. The studio works on the editor's
// own copy of the songs, taken together with its revision, and changes reach the processor through
// the callbacks set here. The timer starts last, so its first tick finds everything built and
// wired.
MainEditor::MainEditor(KIVStudioProcessor& p)
    : juce::AudioProcessorEditor(p),
      processor(p),
      songs(p.copySongs(songsRevision)),
      catalog(p.songCatalogue()),
      panel(std::make_unique<IntegratedModel<KIVStudioProcessor>>(p)),
      studio(songs, catalog),
      creditLink("Panel artwork: KIV Studio (GPL-3.0)", juce::URL("https://www.gnu.org/licenses/gpl-3.0.html"))
{
    prompts.useSystemDialogs();
    importedKits = KIVStudioProcessor::importedKitsFolder();
    // Both pages are added hidden; showStudio() at the end of the constructor reveals one of them.
    addChildComponent(panel);
    addChildComponent(studio);
    buildTopBar();

    studio.onSongsChanged = [this] { publishSongs(); };
    // Asked anew each time, so switching protection on or off takes effect without rebuilding the
    // page.
    studio.canWrite = [this] { return ! processor.settings.protect.load(); };
    studio.onRecordEvents = [this](bool on) { recordEvents(on); };
    studio.onExport = [this](bool stems) { exportRequested(stems); };
    studio.onPositionSelected = [this](int index) { processor.status.songPosition = index; };
    studio.onMixerChange = [this](int part, const studio::StudioView::MixerPart& values)
    { mixerChanged(part, values); };
    wireTransport();

    seenLoadNotice = processor.lastLoadNotice(); // what happened before it opened is not news
    loadStrips();
    published = serializeSongs();
    updateStudioButtons();

    setResizable(true, true);
    setResizeLimits(880, 658, 2400, 1800);
    // This calls resized(), so the child components must be in place by now.
    setSize(kWidth, kHeight);
    // With song mode off this ends in showHardware(), so the editor opens on the page that fits
    // the current mode.
    showStudio(processor.settings.songMode.load());
    startTimerHz(kTimerHz);
}

MainEditor::~MainEditor()
{
    // Stopped first, so that no tick polls the jobs or songs while they are being taken down.
    stopTimer();
    processor.finishHostParameterGestures();
    // A pass still armed is dropped: producers are let out and what they
    // queued is drained before the pass goes.
    endCaptureForClose();
    // A running export or MIDI write is cancelled; both stop within a block
    // and leave earlier files as they were.
    exportJob.reset();
    midiJob.reset();
    importJob.reset();
}

void MainEditor::buildTopBar()
{
    hardwareTab.onClick = [this] { showHardware(); };
    studioTab.onClick = [this] { showStudio(true); };
    addAndMakeVisible(hardwareTab);
    addAndMakeVisible(studioTab);

    clockSelector.setTitle("MIDI clock");
    clockSelector.addItem("Clock: Internal", 1);
    clockSelector.addItem("Clock: External", 2);
    clockSelector.addItem("Clock: Auto", 3);
    // Ids start at 1, so mode 0 (internal) is id 1. Selecting without a notification keeps this
    // from being taken as a user's choice.
    clockSelector.setSelectedId(processor.settings.midiClockMode.load() + 1, juce::dontSendNotification);
    clockSelector.onChange = [this]
    {
        const int id = clockSelector.getSelectedId();
        // An id of 0 means no selection and must not be stored as mode -1.
        if (id >= 1 && id <= 3)
            processor.settings.midiClockMode = id - 1;
    };
    addAndMakeVisible(clockSelector);

    tailSelector.setTitle("Export tail");
    tailSelector.addItem("Export tail: Auto", 1);
    tailSelector.addItem("Export tail: 2 s", 2);
    tailSelector.addItem("Export tail: 4 s", 4);
    tailSelector.addItem("Export tail: 8 s", 8);
    tailSelector.setSelectedId(tailSelectorId(processor.settings.exportTailSeconds.load()), juce::dontSendNotification);
    tailSelector.onChange = [this]
    {
        const int id = tailSelector.getSelectedId();
        // Reverses tailSelectorId(): id 1 becomes 0 seconds (Auto), and id 4 stays 4 seconds.
        if (id > 0)
            processor.settings.exportTailSeconds = id == 1 ? 0 : id;
    };
    addAndMakeVisible(tailSelector);

    loadWavsButton.onClick = [this] { panel.loadWavs(); };
    loadPcmButton.onClick = [this] { chooseSynthPcmFolder(); };
    importKitButton.onClick = [this] { chooseKitToImport(); };
    importKitButton.setTooltip("Make a kit from any folder of drum sounds (WAV, AIFF, FLAC, Ogg); drop a folder on the "
                               "window to do the same");
    addAndMakeVisible(loadWavsButton);
    addAndMakeVisible(loadPcmButton);
    addAndMakeVisible(importKitButton);
    addAndMakeVisible(creditLink);

    writeMidiButton.onClick = [this] { writeMidiRequested(); };
    // This button, the progress label and the cancel button start hidden, as they belong to the
    // studio page.
    addChildComponent(writeMidiButton);
    exportProgress.setColour(juce::Label::textColourId, juce::Colours::white);
    exportProgress.setJustificationType(juce::Justification::centredLeft);
    addChildComponent(exportProgress);
    cancelExportButton.setTooltip("Stop the export: no file in the folder is changed");
    cancelExportButton.onClick = [this] { cancelExport(); };
    addChildComponent(cancelExportButton);

    // The pages keep the keyboard (Space plays and stops): a click on the top
    // bar does not take it from them.
    for (juce::Component* c :
         { static_cast<juce::Component*>(&hardwareTab), static_cast<juce::Component*>(&studioTab),
           static_cast<juce::Component*>(&loadWavsButton), static_cast<juce::Component*>(&loadPcmButton),
           static_cast<juce::Component*>(&writeMidiButton), static_cast<juce::Component*>(&cancelExportButton) })
        c->setMouseClickGrabsKeyboardFocus(false);
    hardwareTab.setTooltip("The instrument's front panel");
    studioTab.setTooltip("Songs: arrangement, mixer, recorded events and export");
    clockSelector.setTooltip("Where the tempo comes from: the instrument, MIDI clock, or whichever is present");
    tailSelector.setTooltip("How long exported files run on after the song: Auto ends them once the sound has died "
                            "away");
    loadWavsButton.setTooltip("Choose a folder of numbered drum WAV files");
    loadPcmButton.setTooltip("Choose a folder of numbered synth PCM waves (1-76)");
    writeMidiButton.setTooltip("Write the song as a standard MIDI file");
}

void MainEditor::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xff132635)); }

void MainEditor::resized()
{
    const int w = getWidth();
    hardwareTab.setBounds(12, 4, 115, 30);
    studioTab.setBounds(135, 4, 115, 30);
    clockSelector.setBounds(265, 4, 170, 30);
    tailSelector.setBounds(445, 4, 160, 30);
    loadWavsButton.setBounds(615, 4, 125, 30);
    loadPcmButton.setBounds(748, 4, 140, 30);
    importKitButton.setBounds(896, 4, 110, 30);
    // Takes what is left of the bar: 256 pixels at a width of 1280, and none at 1024 or below.
    creditLink.setBounds(1014, 4, std::max(w, 1024) - 1024, 30);
    // Both pages get the same area, since only one is visible at a time. The height is kept from
    // going negative in a very low window.
    const auto page = juce::Rectangle<int>(0, kTopBarHeight, w, std::max(getHeight() - kTopBarHeight, 0));
    panel.setBounds(page);
    studio.setBounds(page);

    // Under the studio's "Export mix + stems" button, in the free row beside
    // its "MIXER" heading (which moves down when the page is narrow).
    const int rowY = kTopBarHeight + studio.laneTop() + 150;
    writeMidiButton.setBounds(285, rowY, 165, 24);
    exportProgress.setBounds(460, rowY, 150, 24);
    cancelExportButton.setBounds(615, rowY, 80, 24);
}

// Changes the visible page only; song mode stays as it was, whereas opening the studio switches it
// on. The export controls are children of the editor and not of the studio, so they have to be
// hidden one by one.
void MainEditor::showHardware()
{
    studioVisible = false;
    hardwareTab.setToggleState(true, juce::dontSendNotification);
    studioTab.setToggleState(false, juce::dontSendNotification);
    studio.setVisible(false);
    writeMidiButton.setVisible(false);
    exportProgress.setVisible(false);
    cancelExportButton.setVisible(false);
    panel.setVisible(true);
    // A component can take the focus only when it is really on screen, which is not yet so when
    // the constructor gets here.
    if (panel.isShowing())
        panel.grabKeyboardFocus();
}

void MainEditor::showStudio(bool show)
{
    // While a song capture is armed the editor's songs are left alone, so that a refresh does not
    // replace them in the middle of a pass.
    if (show && ! processor.songCaptureArmed())
    {
        // A change not yet handed over goes first, so the refresh keeps it.
        if (hasUnpublishedChange())
            publishSongs();
        refreshSongs();
        loadStrips();
    }
    if (! show)
    {
        showHardware();
        return;
    }
    studioVisible = true;
    hardwareTab.setToggleState(false, juce::dontSendNotification);
    studioTab.setToggleState(true, juce::dontSendNotification);
    panel.setVisible(false);
    studio.setVisible(true);
    writeMidiButton.setVisible(true);
    // Worked out on each visit, so an export that is still running shows its progress again after
    // a look at the hardware page.
    exportProgress.setVisible(exporting());
    cancelExportButton.setVisible(exporting());
    // These controls overlap the studio's area and must lie above it to be seen and clicked. The
    // false argument leaves the keyboard focus where it is.
    writeMidiButton.toFront(false);
    exportProgress.toFront(false);
    cancelExportButton.toFront(false);
    // Opening the studio page also puts the instrument into song mode.
    processor.settings.songMode = true;
    if (studio.isShowing())
        studio.grabKeyboardFocus();
}

void MainEditor::chooseSynthPcmFolder()
{
    // The editor may be closed while the folder dialog is open. The safe pointer then turns null,
    // where a captured this would dangle.
    const juce::Component::SafePointer<MainEditor> self(this);
    prompts.chooseFolder("Choose numbered synth PCM WAV folder (1-76)",
                         [self](const juce::File& folder)
                         {
                             if (self != nullptr && folder.isDirectory())
                                 self->processor.chooseSynthPcmFolder(folder.getFullPathName());
                         });
}

// Runs about 15 times a second on the message thread and keeps the editor and processor in step.
// Captured events are drained before the songs are compared, and the processor's songs are
// followed before local changes are published. The background jobs are polled here too, so their
// results reach the interface on this thread.
void MainEditor::timerCallback()
{
    processor.notifyHostParametersFromUi();

    studio.setWriteSongEnabled(! processor.settings.protect.load() && ! studio.recording);

    // Reads, for example, "SYNTH PCM 12/76"; the button is touched only when the text differs.
    const auto pcmText = "SYNTH PCM " + juce::String(processor.pcmLoadedCount()) + "/" + juce::String(kPcmWaves);
    if (loadPcmButton.getButtonText() != pcmText)
        loadPcmButton.setButtonText(pcmText);

    // The panel's MIDI page and other routes can change these settings too, so the selectors
    // follow them. Without a notification, showing a value does not write it back.
    clockSelector.setSelectedId(processor.settings.midiClockMode.load() + 1, juce::dontSendNotification);
    tailSelector.setSelectedId(tailSelectorId(processor.settings.exportTailSeconds.load()), juce::dontSendNotification);

    if (processor.songCaptureArmed())
        processor.drainSongCapture();

    followProcessorSongs();
    showWherePartsPlay();
    // The tick is counted every time, but songs are compared only on every seventh tick, so quick
    // edits are handed over together. showStudio() does not wait for this and publishes at once.
    if (++tickCount % kPublishEveryTicks == 0 && hasUnpublishedChange())
        publishSongs();

    pollExport();
    pollMidiFile();
    pollImport();
    showLoadNotices();
}
} // namespace kiv::integration
