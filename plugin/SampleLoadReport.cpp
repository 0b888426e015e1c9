/*
 * Turns a finished bank into the counts and the sentence the editor shows. Both describe functions
 * count what is usable, set `kept` when nothing is, and return early with an empty message when
 * there is nothing to tell. Otherwise they gather a few reasons, shorten the folder name and
 * choose between a "nothing found" and a "loaded some" sentence. They only read the bank; the
 * caller decides from `kept` whether to publish it.
 */
#include "plugin/SampleLoadReport.h"

#include "drum/SlotMessages.h"

#include <string_view>

namespace kiv::plugin
{
namespace
{
// A few reasons are enough to tell what is wrong; the rest are like them.
constexpr int kShownMessages = 3;

// Only exactly 1 takes the singular, so 0 reads as "0 waves missing".
juce::String plural(int n, const char* one, const char* many) { return juce::String(n) + " " + (n == 1 ? one : many); }

// JUCE reads a plain char literal as ASCII, so the ellipsis comes as UTF-8.
juce::String ellipsis() { return juce::String(juce::CharPointer_UTF8("\xe2\x80\xa6")); }
} // namespace

// "/home/Kits/Foo" gives "Kits/Foo". "/Foo" gives just "Foo", since the root has no name to put in
// front, and "/" has no name at all and comes back as it was passed in.
juce::String shortFolderName(const juce::String& folder)
{
    const juce::File f(folder);
    const auto parent = f.getParentDirectory();
    const auto name = f.getFileName();
    if (parent == f || parent.getFileName().isEmpty())
        return name.isEmpty() ? folder : name;
    return parent.getFileName() + "/" + name;
}

SampleLoadReport describeDrumLoad(const juce::String& folder, const drum::Bank& bank)
{
    SampleLoadReport report;
    report.folder = folder;
    report.total = drum::Bank::slotCount;
    report.loaded = bank.loadedCount();
    // One usable slot is enough to replace the playing bank; only a load with none leaves the old
    // one in place.
    report.kept = report.loaded == 0;

    int missing = 0;
    int refused = 0;
    juce::StringArray reasons;
    for (int slot = 1; slot <= drum::Bank::slotCount; ++slot)
    {
        if (bank.usableSlot(slot) != nullptr)
            continue;
        const auto& message = bank.messages[static_cast<std::size_t>(slot - 1)];
        // A slot with no message counts as missing, just like one whose message says the file was
        // not there. The string_view makes this a comparison of text, not of pointers.
        if (message.empty() || std::string_view(message) == drum::slotmessage::missingFile)
        {
            ++missing;
            continue;
        }
        // Every refused file is counted, but only the first three are worded. Five refused files
        // read "5 files not usable" with three reasons and an ellipsis.
        ++refused;
        if (reasons.size() < kShownMessages)
            reasons.add("slot " + juce::String(slot) + ": " + juce::String(message));
    }
    if (missing == 0 && refused == 0)
        return report;

    juce::String details;
    if (missing > 0)
        details << plural(missing, "slot missing", "slots missing");
    // The comma goes in only when missing slots were named first: "2 slots missing, 1 file not
    // usable (slot 12: ...)", or the second half alone.
    if (refused > 0)
        details << (details.isEmpty() ? "" : ", ") << plural(refused, "file not usable", "files not usable") << " ("
                << reasons.joinIntoString("; ") << (refused > kShownMessages ? "; " + ellipsis() : juce::String())
                << ")";

    const auto where = shortFolderName(folder);
    if (report.kept)
        report.message = "No drum samples found in " + where + ": " + details + ". A kit folder holds 001.wav "
                         + ellipsis() + " 207.wav; use Import kit for other folders.";
    else
        report.message =
            "Loaded " + juce::String(report.loaded) + " of 207 drum slots from " + where + "; " + details + ".";
    return report;
}

SampleLoadReport describePcmLoad(const juce::String& folder, const synth::PcmBank& bank)
{
    SampleLoadReport report;
    report.folder = folder;
    report.total = synth::PcmBank::waveCount;
    // A wave counts as loaded once it has at least one zone.
    for (int wave = 1; wave <= synth::PcmBank::waveCount; ++wave)
        if (! bank.zones(wave).empty())
            ++report.loaded;
    report.kept = report.loaded == 0;
    const int missing = report.total - report.loaded;
    // Unlike the drum report, messages alone are enough for a report here: a bank with all its
    // waves can still have something to tell, and then the text starts with "0 waves missing".
    if (missing == 0 && bank.loadMessages.empty())
        return report;

    juce::StringArray reasons;
    for (const auto& m : bank.loadMessages)
        if (reasons.size() < kShownMessages)
            reasons.add(juce::String(juce::CharPointer_UTF8(m.c_str())));
    juce::String details = plural(missing, "wave missing", "waves missing");
    if (! reasons.isEmpty())
        details << " (" << reasons.joinIntoString("; ")
                << (static_cast<int>(bank.loadMessages.size()) > kShownMessages ? "; " + ellipsis() : juce::String())
                << ")";

    const auto where = shortFolderName(folder);
    if (report.kept)
        report.message = "No synth PCM waves found in " + where + ": " + details + ". A PCM folder holds 001.wav "
                         + ellipsis() + " 076.wav or a pcm-map.csv.";
    else
        report.message =
            "Loaded " + juce::String(report.loaded) + " of 76 synth PCM waves from " + where + "; " + details + ".";
    return report;
}
} // namespace kiv::plugin
