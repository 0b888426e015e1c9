/*
 * Supplies the panel's fixed geometry as literal numbers in panel units: operable elements, key
 * caps and printed legends. makePanelLayout builds a new vector on each call, and paintPhotoPanel
 * pairs an element with its state by position in that vector, so an inserted row shifts those
 * after it. visualKeyRect turns one element into the rectangle its cap is drawn in, while bounds
 * stays the hit rectangle. The legends depend on neither function.
 */
#include "ui/PanelLayout.h"

#include "ui/PanelPalette.h"

namespace kiv::ui
{
namespace
{
using Item = PanelItem;

// The four numbers are left, top, width and height, so MASTER VOLUME at 73, 146, 67, 67 is centred
// on 106.5, 179.5.
Item item(Control control, int index, const char* label, int kind, float x, float y, float w, float h)
{
    return { control, index, { x, y, w, h }, juce::String(label), kind };
}

constexpr int K = PanelItem::KindKey;
constexpr int N = PanelItem::KindKnob;
} // namespace

std::vector<Item> makePanelLayout()
{
    std::vector<Item> items;
    // Room for 51 single controls, 16 part and accent keys, 7 more single controls and 16 step
    // keys; it saves reallocation and is no upper limit.
    items.reserve(90);
    const auto add = [&items](Control c, const char* label, int kind, float x, float y, float w, float h)
    { items.push_back(item(c, 0, label, kind, x, y, w, h)); };

    add(Control::MasterVolume, "MASTER VOLUME", N, 73, 146, 67, 67);
    add(Control::TubeGain, "TUBE GAIN", N, 174, 146, 67, 67);
    add(Control::AudioInLevel, "AUDIO IN LEVEL", N, 317, 150, 67, 67);
    add(Control::AudioInThru, "AUDIO IN THRU", K, 302, 238, 122, 27);
    add(Control::TempoLock, "TEMPO LOCK", K, 302, 273, 122, 27);
    add(Control::AutoBpmScan, "AUTO BPM SCAN", K, 302, 308, 122, 27);
    add(Control::Write, "WRITE", K, 302, 343, 122, 27);
    add(Control::Value, "VALUE", N, 459, 269, 91, 91);
    add(Control::Up, "UP", K, 65, 408, 48, 33);
    add(Control::Down, "DOWN", K, 65, 451, 48, 33);
    add(Control::Pattern, "PATTERN", K, 129, 479, 68, 29);
    add(Control::PartEdit, "PART EDIT", K, 203, 479, 68, 29);
    add(Control::StepEdit, "STEP EDIT", K, 277, 479, 68, 29);
    add(Control::Song, "SONG", K, 351, 479, 68, 29);
    add(Control::Global, "GLOBAL", K, 425, 479, 68, 29);
    add(Control::Midi, "MIDI", K, 499, 479, 68, 29);
    add(Control::Reset, "RESET", K, 64, 527, 62, 65);
    add(Control::Rec, "REC", K, 141, 527, 62, 65);
    add(Control::Stop, "STOP", K, 216, 527, 62, 65);
    add(Control::PlayPause, "PLAY / PAUSE", K, 289, 527, 118, 65);
    add(Control::Tap, "TAP", K, 440, 529, 65, 63);
    add(Control::Mute, "MUTE", K, 527, 529, 42, 63);
    add(Control::Solo, "SOLO", K, 582, 529, 42, 63);
    add(Control::EffectType, "EFFECT TYPE", N, 694, 274, 82, 82);
    add(Control::FxEdit1, "FX EDIT 1", N, 657, 392, 63, 63);
    add(Control::FxEdit2, "FX EDIT 2", N, 756, 392, 63, 63);
    add(Control::FxChain, "FX CHAIN", K, 656, 563, 71, 31);
    add(Control::EditSelect, "EDIT SELECT", K, 744, 515, 88, 31);
    add(Control::MotionSeq, "MOTION SEQ", K, 744, 563, 88, 31);
    add(Control::PitchGlide, "PITCH / GLIDE", N, 848, 131, 66, 66);
    add(Control::Pan, "PAN", N, 948, 131, 66, 66);
    add(Control::EgTime, "EG TIME", N, 847, 212, 66, 66);
    add(Control::Level, "LEVEL", N, 948, 212, 66, 66);
    add(Control::AmpEg, "AMP EG", K, 845, 305, 73, 29);
    add(Control::Roll, "ROLL", K, 845, 342, 73, 29);
    add(Control::FxSelect, "FX SELECT", K, 922, 305, 75, 29);
    add(Control::FxSend, "FX SEND", K, 922, 342, 75, 29);
    add(Control::Motion, "MOTION", K, 999, 339, 64, 31);
    add(Control::ModSpeed, "SPEED", N, 1047, 131, 68, 68);
    add(Control::ModDepth, "DEPTH", N, 1145, 131, 68, 68);
    add(Control::ModType, "TYPE", K, 1077, 310, 67, 27);
    add(Control::BpmSync, "BPM SYNC", K, 1077, 345, 67, 27);
    add(Control::ModDest, "DEST", K, 1152, 345, 67, 27);
    add(Control::OscType, "OSC TYPE", N, 884, 407, 94, 94);
    add(Control::OscEdit1, "OSC EDIT 1", N, 847, 525, 66, 66);
    add(Control::OscEdit2, "OSC EDIT 2", N, 947, 525, 66, 66);
    add(Control::Cutoff, "CUTOFF", N, 1047, 408, 67, 67);
    add(Control::Resonance, "RESONANCE", N, 1146, 408, 67, 67);
    add(Control::EgInt, "EG INT", N, 1047, 489, 67, 67);
    add(Control::Drive, "DRIVE", N, 1146, 489, 67, 67);
    add(Control::FilterType, "TYPE", K, 1060, 570, 73, 27);

    static const char* const drumLabels[] = { "1", "2", "3", "4", "5", "6A", "6B", "7A", "7B" };
    // Keys are 49 wide and start 57 apart, which leaves gaps of 8: key 0 spans 306 to 355, key 8
    // spans 762 to 811. The index counts from 0, so 6A is index 5.
    for (int i = 0; i < 9; ++i)
        items.push_back(
            item(Control::DrumPart, i, drumLabels[i], K, 306.0f + 57.0f * static_cast<float>(i), 616, 49, 78));
    // The accent keys carry 14 and 15, the numbers that follow the parts 0 to 13 returned by
    // partOfItem.
    items.push_back(item(Control::DrumAccent, 14, "ACCENT", K, 817, 658, 55, 43));
    // The index restarts at 0, and partOfItem adds 9 to it. The temporary String lives until
    // push_back has finished, so item can still copy its text.
    for (int i = 0; i < 5; ++i)
        items.push_back(item(Control::SynthPart, i, juce::String(i + 1).toRawUTF8(), K,
                             875.0f + 57.0f * static_cast<float>(i), 616, 49, 78));
    items.push_back(item(Control::SynthAccent, 15, "ACCENT", K, 1158, 658, 55, 43));

    add(Control::Ribbon, "RIBBON", PanelItem::KindRibbon, 88, 631, 80, 211);
    add(Control::Arpeggiator, "ARPEGGIATOR", PanelItem::KindSlider, 177, 641, 71, 207);
    add(Control::Shift, "SHIFT", K, 305, 716, 49, 44);
    add(Control::PatternSet, "PATTERN SET", K, 360, 718, 92, 38);
    add(Control::Keyboard, "KEYBOARD", K, 458, 718, 82, 38);
    add(Control::PageLeft, "<", K, 548, 718, 46, 38);
    add(Control::PageRight, ">", K, 600, 718, 46, 38);
    // Same start and spacing as the drum part keys, so step key 0 stands under drum key 0. These
    // take positions 74 to 89 in the vector.
    for (int i = 0; i < 16; ++i)
        items.push_back(item(Control::StepKey, i, juce::String(i + 1).toRawUTF8(), K,
                             306.0f + 57.0f * static_cast<float>(i), 775, 49, 58));
    return items;
}

// Chooses by control and never looks at kind, so callers check for a key first where it matters: a
// knob would simply get its bounds inset.
juce::Rectangle<float> visualKeyRect(const PanelItem& it)
{
    using R = juce::Rectangle<float>;
    switch (it.control)
    {
        // The mode keys share one top and size; only the left edge follows the table, so PATTERN
        // at 129 gets a cap from 130 to 196.
        case Control::Pattern:
        case Control::PartEdit:
        case Control::StepEdit:
        case Control::Song:
        case Control::Global:
        case Control::Midi: return { it.bounds.getX() + 1.0f, 479, 66, 26 };
        case Control::Reset: return R { 69, 526, 60, 59 };
        case Control::Rec: return R { 146, 526, 61, 60 };
        case Control::Stop: return R { 224, 526, 61, 60 };
        case Control::PlayPause: return R { 305, 526, 104, 60 };
        case Control::Tap: return R { 447, 527, 59, 60 };
        case Control::Mute: return R { 530, 527, 34, 59 };
        case Control::Solo: return R { 585, 527, 34, 59 };
        case Control::Shift: return R { 309, 722, 45, 38 };
        case Control::Motion: return R { 998, 343, 64, 25 };
        case Control::BpmSync: return R { 1076, 343, 65, 24 };
        // A cap can stick out of its hit rectangle: this one starts at 1049, 564, the hit
        // rectangle at 1060, 570.
        case Control::FilterType: return R { 1049, 564, 63, 27 };
        case Control::DrumAccent: return R { 820, 662, 50, 33 };
        case Control::SynthAccent: return R { 1160, 662, 50, 33 };
        default: break;
    }
    // The remaining caps sit 1.5 units inside the hit rectangle: step key 0 at 306, 775, 49 by 58
    // gives 307.5, 776.5, 46 by 55. The floor of zero prevents a negative size below 3 units.
    return { it.bounds.getX() + 1.5f, it.bounds.getY() + 1.5f, juce::jmax(0.0f, it.bounds.getWidth() - 3.0f),
             juce::jmax(0.0f, it.bounds.getHeight() - 3.0f) };
}

const std::vector<PanelLegend>& panelLegends()
{
    using namespace palette;
    // Built on the first call and kept until the program ends, so a caller may hold the reference.
    // The last flag marks the two entries whose areas drawLumoBranding letters over.
    static const std::vector<PanelLegend> legends {
        { "SOUND ENGINE", { 186, 86, 280, 38 }, 28, offWhite, false, true },
        { "VALVE FORCE", { 558, 24, 180, 21 }, 14, offWhite, true },
        { "KIV-1  Music Production Station", { 106, 236, 245, 18 }, 15, ink, false, true },
        { "1 2 3 4 5 6A 6B 7A 7B  1 2 3 4 5", { 108, 365, 200, 13 }, 9, ink, true },
        { "EFFECT", { 653, 234, 161, 18 }, 15, offWhite, true },
        { "PART COMMON", { 845, 82, 182, 18 }, 15, offWhite, true },
        { "MODULATION", { 1041, 82, 196, 18 }, 15, offWhite, true },
        { "SYNTH OSCILLATOR", { 844, 370, 185, 18 }, 14, offWhite, true }, // clear of the knob labels
        { "SYNTH FILTER", { 1041, 370, 191, 18 }, 14, offWhite, true },
        { "ARPEGGIATOR", { 82, 618, 175, 21 }, 15, offWhite, true },
        // Under the part keys, as on the artwork: at the keys' top edge the keys cover them.
        { "DRUM PART", { 301, 697, 518, 14 }, 11, offWhite, true },
        { "SYNTH PART", { 870, 697, 346, 14 }, 11, offWhite, true },
        { "PATTERN / STEP KEYS", { 497, 865, 320, 16 }, 12, offWhite, true },
        { "1     2     3     4     5     6     7     8", { 671, 717, 312, 16 }, 10, offWhite, true },
    };
    return legends;
}

// Holds only the fixed tail, so the count must be put in front before drawing. waveCountArea
// derives its rectangle from this one and follows when it moves.
PanelLegend waveCountLegend() { return { " / 207 WAV", { 960, 40, 130, 15 }, 11, palette::offWhite, true }; }
} // namespace kiv::ui
