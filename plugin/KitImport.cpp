/*
 * Turns audio files into kit folders of numbered stereo 16-bit WAV files plus a names file, either
 * as a new kit or as a copy of an existing kit with one slot replaced. Both entry points gather
 * and sort the candidate files first, then open and convert them, noting reasons for files left
 * out. Output goes into a hidden folder whose rename to the final name is the last write; a failed
 * write or move deletes the hidden folder. The cancel flag is polled between files, and a
 * cancelled import returns with ok false and an empty message.
 */
#include "plugin/KitImport.h"

#include "drum/SlotFileName.h"
#include "kit/SlotPlan.h"
#include "kit/SoundNames.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace kiv::plugin
{
namespace
{
// Slots count from 1 to this number, so slot n is written as a three-digit file name (7 gives
// 007.wav) and its name sits at index n - 1.
constexpr int kSlots = 207;
// Caps the entries visited in one source folder, audio or not, so that dropping a huge directory
// tree ends in bounded time. The count starts again for the next source.
constexpr int kMaxFilesLooked = 4000;
constexpr double kMaxSeconds = 60.0; // no drum hit lasts longer

// A drum slot file: RIFF/WAVE, integer PCM, 2 channels, 16 bits.
bool writeStereo16(const juce::File& file, const std::vector<std::int16_t>& frames, std::uint32_t rate)
{
    juce::MemoryOutputStream out;
    // The vector holds interleaved values, not frames, at two bytes each: one second at 44100 Hz
    // is 88200 values and 176400 data bytes, which makes the RIFF size below 176436.
    const auto dataBytes = static_cast<std::uint32_t>(frames.size() * 2);
    out.write("RIFF", 4);
    out.writeInt(static_cast<int>(36 + dataBytes));
    out.write("WAVEfmt ", 8);
    out.writeInt(16);
    out.writeShort(1);
    out.writeShort(2);
    out.writeInt(static_cast<int>(rate));
    // Bytes per second: 4 bytes per stereo frame, so 44100 Hz gives 176400.
    out.writeInt(static_cast<int>(rate * 4));
    out.writeShort(4);
    out.writeShort(16);
    out.write("data", 4);
    out.writeInt(static_cast<int>(dataBytes));
    for (const auto v : frames)
        out.writeShort(v);
    return file.replaceWithData(out.getData(), out.getDataSize());
}

// Triangular dither of one step, from a small generator seeded per file, so an
// import of the same files gives the same bytes.
struct Dither
{
    std::uint32_t state;
    double next()
    {
        // Keeps the top 24 bits of the 32-bit state and divides by 2^24, giving a value from 0 up
        // to but not including 1. The difference of two such draws lies strictly between -1 and 1
        // and peaks at 0.
        const auto uniform = [this]
        {
            state = state * 1664525u + 1013904223u;
            return static_cast<double>(state >> 8) / 16777216.0;
        };
        return uniform() - uniform();
    }
};

// Scales by 32768, so 0.5 becomes 16384 and -1.0 becomes -32768. The generator advances only when
// dither is on, and it is passed by reference so that successive samples get different noise.
std::int16_t toInt16(float x, bool dither, Dither& d)
{
    // NaN and infinity become silence here, since converting a NaN to an integer further down
    // would be undefined.
    const double v = std::isfinite(x) ? std::clamp(static_cast<double>(x), -1.0, 1.0) : 0.0;
    const double scaled = v * 32768.0 + (dither ? d.next() : 0.0);
    // Clamped again after scaling: 1.0 gives 32768, one above the 16-bit maximum, and dither can
    // push a value near either end out of range.
    return static_cast<std::int16_t>(std::clamp(std::nearbyint(scaled), -32768.0, 32767.0));
}

// A reader for a file the kit can take, else null with `why` set.
std::unique_ptr<juce::AudioFormatReader> openSource(juce::AudioFormatManager& formats, const juce::File& file,
                                                    juce::String& why)
{
    std::unique_ptr<juce::AudioFormatReader> reader(formats.createReaderFor(file));
    if (reader == nullptr)
    {
        why = "not a readable audio file";
        return nullptr;
    }
    const double sampleRate = reader->sampleRate;
    // Written as a negated range so that a NaN rate, which fails both comparisons, is rejected
    // too.
    if (! (sampleRate >= 1000.0 && sampleRate <= 768000.0) || reader->numChannels < 1)
    {
        why = "unsupported sample rate or channels";
        return nullptr;
    }
    if (reader->lengthInSamples <= 0)
    {
        why = "no audio";
        return nullptr;
    }
    // The limit follows the file's own rate: at 48000 Hz, 2880000 samples pass and one more is
    // refused. The comparison is done in double, before any narrowing of the 64-bit length.
    if (static_cast<double>(reader->lengthInSamples) > kMaxSeconds * sampleRate)
    {
        why = "longer than 60 s";
        return nullptr;
    }
    return reader;
}

// Reads and converts one file; an empty result with `why` set when it cannot.
std::vector<std::int16_t> convert(juce::AudioFormatManager& formats, const juce::File& file, std::uint32_t& rate,
                                  juce::String& why)
{
    const auto reader = openSource(formats, file, why);
    if (reader == nullptr)
        return {};
    const double sampleRate = reader->sampleRate;
    // Fits an int because openSource bounds both rate and length: at most 60 s at 768000 Hz, which
    // is 46080000 frames.
    const int frames = static_cast<int>(reader->lengthInSamples);
    juce::AudioBuffer<float> buffer(2, frames);
    buffer.clear();
    if (! reader->read(&buffer, 0, frames, 0, true, true))
    {
        why = "cannot be read to its end";
        return {};
    }
    // 16-bit integer sources convert exactly; deeper and float ones are dithered.
    const bool dither = reader->usesFloatingPointData || reader->bitsPerSample > 16;
    // Seeded from the file name without its folder, so moving a source elsewhere does not change
    // the noise.
    Dither d { static_cast<std::uint32_t>(file.getFileName().hashCode()) };
    std::vector<std::int16_t> out(static_cast<std::size_t>(frames) * 2);
    const float* left = buffer.getReadPointer(0);
    const float* right = buffer.getReadPointer(1);
    // A mono source gets one dither for both sides, so it stays in the centre.
    const bool mono = reader->numChannels == 1;
    for (int i = 0; i < frames; ++i)
    {
        const auto l = toInt16(left[i], dither, d);
        out[static_cast<std::size_t>(i) * 2] = l;
        out[static_cast<std::size_t>(i) * 2 + 1] = mono ? l : toInt16(right[i], dither, d);
    }
    rate = static_cast<std::uint32_t>(std::lround(sampleRate));
    return out;
}

// The audio files among the sources, in name order, without repeats.
juce::Array<juce::File> audioFilesIn(const juce::Array<juce::File>& sources, juce::AudioFormatManager& formats,
                                     juce::StringArray& skipped)
{
    juce::Array<juce::File> files;
    // Decides by extension alone; whether the content can be read is found out later, by
    // openSource.
    const auto isAudio = [&formats](const juce::File& f)
    { return formats.findFormatForFileExtension(f.getFileExtension()) != nullptr; };
    for (const auto& source : sources)
    {
        if (source.isDirectory())
        {
            // Extensions in any case ("KICK.WAV"): a wildcard would match case on Linux.
            int looked = 0;
            for (const auto& entry : juce::RangedDirectoryIterator(source, true, "*", juce::File::findFiles))
            {
                if (++looked > kMaxFilesLooked)
                    break;
                const auto file = entry.getFile();
                // Hidden files and those without a known audio extension are passed over silently
                // inside a folder, whereas a file chosen directly is reported as skipped. The
                // duplicate check covers a file picked both by itself and through its folder.
                if (! file.getFileName().startsWithChar('.') && isAudio(file))
                    files.addIfNotAlreadyThere(file);
            }
        }
        else if (source.existsAsFile())
        {
            if (isAudio(source))
                files.addIfNotAlreadyThere(source);
            else
                skipped.add(source.getFileName() + ": not an audio file");
        }
    }
    // Natural order puts "Tom 2" before "Tom 10". Files with the same name in different folders
    // are ordered by full path, so the result does not depend on how the directory was walked.
    std::sort(files.begin(), files.end(),
              [](const juce::File& a, const juce::File& b)
              {
                  return a.getFileName().compareNatural(b.getFileName()) < 0
                         || (a.getFileName() == b.getFileName() && a.getFullPathName() < b.getFullPathName());
              });
    return files;
}

juce::String folderNameFor(const juce::String& kitName)
{
    // Trimmed a second time because removing illegal characters can expose a space: "/ Kit"
    // becomes " Kit", then "Kit".
    auto name = juce::File::createLegalFileName(kitName.trim()).trim();
    // A leading dot would make the finished kit a hidden folder on Unix-like systems, so such
    // names get the fallback as well.
    if (name.isEmpty() || name.startsWithChar('.'))
        name = "Imported kit";
    return name;
}

// A free folder for a new kit, and the hidden folder it is written in first.
juce::File newKitFolder(const juce::File& kitsRoot, const juce::String& kitName, juce::File& partial)
{
    const auto base = folderNameFor(kitName);
    auto target = kitsRoot.getChildFile(base);
    // With "Rock" and "Rock 2" present, this settles on "Rock 3", and the folder written first is
    // ".Rock 3.partial".
    for (int n = 2; target.exists(); ++n)
        target = kitsRoot.getChildFile(base + " " + juce::String(n));
    partial = kitsRoot.getChildFile("." + target.getFileName() + ".partial");
    // Clears what an interrupted import may have left under the same name, so that old slot files
    // cannot end up in the new kit. The caller creates the folder.
    partial.deleteRecursively();
    return target;
}

juce::String kitPlace(const juce::File& kit)
{
    return kit.getParentDirectory().getFileName() + "/" + kit.getFileName();
}
} // namespace

// Works in two passes. The first only opens the files, so that planSlots is given the stems of
// those that can be opened; the second decodes and writes them. `converted`, `stems` and `plan`
// are read with the same index, so their order must not change in between.
KitImportResult importKit(const juce::Array<juce::File>& sources, const juce::File& kitsRoot,
                          const juce::String& kitName, const std::atomic<bool>* cancel)
{
    KitImportResult result;
    const auto cancelled = [cancel] { return cancel != nullptr && cancel->load(); };
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto files = audioFilesIn(sources, formats, result.skipped);
    const auto what = kitName.isNotEmpty() ? kitName : juce::String("the chosen files");

    // A file whose header does not read takes no slot; the audio is read one
    // file at a time below, so a big folder never sits in memory whole.
    std::vector<juce::File> converted;
    for (const auto& file : files)
    {
        if (cancelled())
            return result;
        juce::String why;
        if (openSource(formats, file, why) == nullptr)
            result.skipped.add(file.getFileName() + ": " + why);
        else
            converted.push_back(file);
    }
    if (converted.empty())
    {
        result.message =
            "No audio files found in " + what + ": nothing was imported"
            + (result.skipped.isEmpty() ? juce::String(".") : " (" + result.skipped.joinIntoString("; ") + ").");
        return result;
    }

    std::vector<std::string> stems;
    stems.reserve(converted.size());
    for (const auto& c : converted)
        stems.push_back(c.getFileNameWithoutExtension().toStdString());
    const auto plan = kit::planSlots(stems, kSlots);

    // Written under a temporary name and renamed when complete.
    juce::File partial;
    const auto target = newKitFolder(kitsRoot, kitName, partial);
    if (! partial.createDirectory())
    {
        result.message = "Cannot create a kit folder in " + kitsRoot.getFullPathName() + ".";
        return result;
    }

    std::vector<std::string> names(kSlots);
    for (std::size_t i = 0; i < converted.size(); ++i)
    {
        if (cancelled())
        {
            partial.deleteRecursively();
            return result;
        }
        // Zero means the plan found no place for this file; real slots start at 1.
        const int slot = plan[i];
        const auto& source = converted[i];
        if (slot == 0)
        {
            result.skipped.add(source.getFileName() + ": no free slot");
            continue;
        }
        std::uint32_t rate = 0;
        juce::String why;
        const auto frames = convert(formats, source, rate, why);
        // Empty always means failure, since openSource refuses files without samples. The plan is
        // not redone, so the slot meant for this file stays unused.
        if (frames.empty())
        {
            result.skipped.add(source.getFileName() + ": " + why);
            continue;
        }
        const auto file = partial.getChildFile(juce::String(slot).paddedLeft('0', 3) + ".wav");
        if (! writeStereo16(file, frames, rate))
        {
            partial.deleteRecursively();
            result.message = "Cannot write the kit to " + kitsRoot.getFullPathName() + ".";
            return result;
        }
        auto name = kit::nameFromFileStem(stems[i]);
        names[static_cast<std::size_t>(slot - 1)] = name;
        // The name is held as UTF-8 bytes, so it is wrapped explicitly; JUCE's plain char
        // constructor expects ASCII.
        result.slots.push_back({ slot, source.getFileName(), juce::String(juce::CharPointer_UTF8(name.c_str())) });
    }
    // Files were handled in name order, which need not be slot order.
    std::sort(result.slots.begin(), result.slots.end(), [](const auto& a, const auto& b) { return a.slot < b.slot; });
    const auto namesFile = partial.getChildFile(kit::kitNamesFileName);
    if (! kit::writeSoundNames(namesFile.getFullPathName().toStdString(), names,
                               "KIV Studio kit imported from " + what.toStdString())
        || ! partial.moveFileTo(target))
    {
        partial.deleteRecursively();
        result.message = "Cannot write the kit to " + kitsRoot.getFullPathName() + ".";
        return result;
    }

    if (result.slots.empty())
    {
        partial.deleteRecursively();
        result.message =
            "No audio files found in " + what + ": nothing was imported (" + result.skipped.joinIntoString("; ") + ").";
        return result;
    }
    result.ok = true;
    result.kitFolder = target;
    result.message = "Imported " + juce::String(static_cast<int>(result.slots.size())) + " sounds from " + what
                     + " into " + kitPlace(target) + ".";
    if (! result.skipped.isEmpty())
    {
        juce::StringArray shown;
        // At most three reasons are spelled out to keep the message short; the full list stays in
        // `skipped`.
        for (int i = 0; i < std::min(result.skipped.size(), 3); ++i)
            shown.add(result.skipped[i]);
        result.message << " Skipped " << result.skipped.size() << ": " << shown.joinIntoString("; ")
                       << (result.skipped.size() > 3 ? "; ..." : "") << ".";
    }
    return result;
}

// Decodes the replacement before touching the disk, so a drop without usable audio creates no
// folder. A slot out of range returns ok false with no message.
KitImportResult importIntoKit(const juce::File& basis, int slot, const juce::Array<juce::File>& sources,
                              const juce::File& kitsRoot, const std::atomic<bool>* cancel)
{
    KitImportResult result;
    if (slot < 1 || slot > kSlots)
        return result;
    juce::AudioFormatManager formats;
    formats.registerBasicFormats();
    const auto files = audioFilesIn(sources, formats, result.skipped);
    std::vector<std::int16_t> frames;
    std::uint32_t rate = 0;
    juce::File chosen;
    for (const auto& file : files)
    {
        if (cancel != nullptr && cancel->load())
            return result;
        // The default File stands for "none yet". If a.wav fails to convert, b.wav is tried; once
        // b.wav succeeds, c.wav is only listed as skipped.
        if (chosen != juce::File())
        {
            result.skipped.add(file.getFileName() + ": one sound per part");
            continue;
        }
        juce::String why;
        frames = convert(formats, file, rate, why);
        if (frames.empty())
            result.skipped.add(file.getFileName() + ": " + why);
        else
            chosen = file;
    }
    if (chosen == juce::File())
    {
        result.message =
            "No audio file to play: nothing was imported"
            + (result.skipped.isEmpty() ? juce::String(".") : " (" + result.skipped.joinIntoString("; ") + ").");
        return result;
    }

    juce::File partial;
    const auto target = newKitFolder(kitsRoot, basis.getFileName().isEmpty() ? "Kit" : basis.getFileName(), partial);
    const auto fail = [&]
    {
        partial.deleteRecursively();
        result.message = "Cannot write the kit to " + kitsRoot.getFullPathName() + ".";
        return result;
    };
    if (! partial.createDirectory())
        return fail();
    // The other slots as the kit has them, under their three-digit names.
    const auto basisPath = std::filesystem::path(basis.getFullPathName().toStdString());
    for (int n = 1; n <= kSlots; ++n)
    {
        // The replaced slot is written from `frames` further down, so copying its old sound would
        // be wasted. A default basis has no files to copy.
        if (n == slot || basis == juce::File())
            continue;
        const juce::File from(juce::String(drum::slotFilePath(basisPath, n).string()));
        // A slot with no file in the basis is left empty and is no error, but a copy that fails
        // abandons the whole kit.
        if (from.existsAsFile() && ! from.copyFileTo(partial.getChildFile(juce::String(n).paddedLeft('0', 3) + ".wav")))
            return fail();
    }
    auto names = kit::readSoundNames(basisPath / kit::kitNamesFileName, kSlots);
    const auto name = kit::nameFromFileStem(chosen.getFileNameWithoutExtension().toStdString());
    names[static_cast<std::size_t>(slot - 1)] = name;
    // The chain stops at the first failure, so the folder takes its final name only after the new
    // sound and the names file are both written.
    if (! writeStereo16(partial.getChildFile(juce::String(slot).paddedLeft('0', 3) + ".wav"), frames, rate)
        || ! kit::writeSoundNames(partial.getChildFile(kit::kitNamesFileName).getFullPathName().toStdString(), names,
                                  "KIV Studio kit")
        || ! partial.moveFileTo(target))
        return fail();

    result.ok = true;
    result.kitFolder = target;
    const auto shown = juce::String(juce::CharPointer_UTF8(name.c_str()));
    result.slots.push_back({ slot, chosen.getFileName(), shown });
    result.message =
        "Slot " + juce::String(slot) + " now plays " + shown + ", in a copy of the kit: " + kitPlace(target) + ".";
    if (! result.skipped.isEmpty())
        result.message << " Skipped " << result.skipped.size() << ": " << result.skipped[0]
                       << (result.skipped.size() > 1 ? "; ..." : "") << ".";
    return result;
}
} // namespace kiv::plugin
