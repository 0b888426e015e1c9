/*
 * Places imported sound files in kit slots by the words in their names. planSlots gets a kind for
 * every stem from soundKindOf, which splits the stem with wordsOf and tests the words against
 * fixed lists, the first match deciding. It then fills slots in two passes: one file of the
 * fitting kind for each drum part, then the remaining files in kind order into the gaps. Nothing
 * is kept between calls, so the same stems in the same order give the same plan.
 */
#include "kit/SlotPlan.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <initializer_list>
#include <numeric>

namespace kiv::kit
{
namespace
{
// Lower-case words of a name: split at anything but letters and digits, between
// letters and digits, and where a lower-case letter meets an upper-case one
// ("OpenHat02" gives "open", "hat", "02").
std::vector<std::string> wordsOf(std::string_view stem)
{
    std::vector<std::string> words;
    std::string word;
    char previous = 0;
    for (const char c : stem)
    {
        // The character functions need an unsigned value. Bytes from 0x80 up count as separators,
        // so an accented letter splits a word.
        const auto u = static_cast<unsigned char>(c);
        const bool alnum = u < 0x80 && std::isalnum(u) != 0;
        // A run of capitals stays whole ("BD01" gives "bd", "01"), since only a lower-case letter
        // before a capital splits.
        const bool boundary =
            ! word.empty()
            && (! alnum || (std::isdigit(u) != 0) != (std::isdigit(static_cast<unsigned char>(previous)) != 0)
                || (std::isupper(u) != 0 && std::islower(static_cast<unsigned char>(previous)) != 0));
        if (boundary)
        {
            words.push_back(word);
            word.clear();
        }
        if (alnum)
            word += static_cast<char>(std::tolower(u));
        previous = alnum ? c : 0;
    }
    if (! word.empty())
        words.push_back(word);
    return words;
}

// Matches whole words, which keeps short forms such as "sd" or "ch" from matching inside longer
// words.
bool hasAny(const std::vector<std::string>& words, std::initializer_list<std::string_view> wanted)
{
    for (const auto& w : words)
        for (const auto want : wanted)
            if (w == want)
                return true;
    return false;
}

// Matches the start of a word, so "kicks" passes for "kick"; rfind with position 0 tests the front
// only.
bool startsAny(const std::vector<std::string>& words, std::initializer_list<std::string_view> prefixes)
{
    for (const auto& w : words)
        for (const auto prefix : prefixes)
            if (w.rfind(prefix, 0) == 0)
                return true;
    return false;
}

// The declaration order of SoundKind is the fill order of the second pass; reordering the enum
// changes the plans.
int rankOf(SoundKind kind) { return static_cast<int>(kind); }

std::string lowered(std::string_view s)
{
    std::string out(s);
    for (auto& c : out)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}
} // namespace

// The order of the tests settles names that fit several kinds: "Snare Rim" is a rim because rims
// are tested before snares.
SoundKind soundKindOf(std::string_view stem)
{
    const auto w = wordsOf(stem);
    if (startsAny(w, { "cowbell" }) || hasAny(w, { "cow", "cb" }))
        return SoundKind::Cowbell;
    if (startsAny(w, { "rimshot", "sidestick", "crossstick" }) || hasAny(w, { "rim", "rims", "rs", "stick", "xstick" }))
        return SoundKind::Rim;
    if (startsAny(w, { "kick", "bassdrum" }) || hasAny(w, { "kik", "bd", "bassdrum" })
        || (hasAny(w, { "bass" }) && hasAny(w, { "drum" })))
        return SoundKind::Kick;
    if (startsAny(w, { "snare" }) || hasAny(w, { "sd", "snr", "sn" }))
        return SoundKind::Snare;
    if (startsAny(w, { "clap", "handclap" }) || hasAny(w, { "cp" }))
        return SoundKind::Clap;
    const bool hat = startsAny(w, { "hihat", "hat" }) || hasAny(w, { "hh" });
    // Must come before the closed hat test, which accepts a bare hat word: "HH Open" would
    // otherwise end as closed. "Open" without a hat word does not count.
    if (hasAny(w, { "oh", "ohh", "hho" }) || (hat && startsAny(w, { "open" })))
        return SoundKind::OpenHat;
    if (hat || hasAny(w, { "ch", "chh", "hhc" }))
        return SoundKind::ClosedHat;
    if (hasAny(w, { "tom", "toms", "lt", "mt", "ht", "floortom", "lowtom", "midtom", "hitom", "hightom" }))
        return SoundKind::Tom;
    if (startsAny(w, { "crash", "splash", "china", "cymbal" }) || hasAny(w, { "cy", "cym", "cr" }))
        return SoundKind::Crash;
    if (startsAny(w, { "ride" }) || hasAny(w, { "rd" }))
        return SoundKind::Ride;
    if (startsAny(w, { "shaker", "shake", "maraca", "cabasa", "tamb" }) || hasAny(w, { "shk", "sh" }))
        return SoundKind::Shaker;
    if (startsAny(w, { "perc", "conga", "bongo", "clave", "block", "woodblock", "timbale", "agogo", "triangle", "guiro",
                       "tabla", "djembe", "cajon" }))
        return SoundKind::Percussion;
    return SoundKind::Other;
}

// Example with 16 slots: "Zap", "Kick B", "Kick A" give 3, 2, 1. "Kick A" is the first kick by
// name and takes slot 1; "Kick B" then precedes "Zap" by kind.
std::vector<int> planSlots(const std::vector<std::string>& stems, int slotCount)
{
    const std::size_t n = stems.size();
    std::vector<int> slots(n, 0);
    std::vector<std::string> keys(n);
    std::vector<SoundKind> kinds(n);
    for (std::size_t i = 0; i < n; ++i)
    {
        keys[i] = lowered(stems[i]);
        kinds[i] = soundKindOf(stems[i]);
    }
    // Files are visited through sorted indices, so the result stays in the order of the stems
    // passed in.
    std::vector<std::size_t> order(n);
    std::iota(order.begin(), order.end(), std::size_t { 0 });
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return keys[a] < keys[b]; });

    // Indexed by slot number, with entry 0 unused; a negative slotCount counts as 0.
    std::vector<bool> taken(static_cast<std::size_t>(std::max(slotCount, 0)) + 1, false);
    // Position is meaning here: the kind at index d belongs to slot d + 1.
    static constexpr std::array<SoundKind, 9> partKinds = { SoundKind::Kick,    SoundKind::Snare, SoundKind::Shaker,
                                                            SoundKind::Clap,    SoundKind::Tom,   SoundKind::ClosedHat,
                                                            SoundKind::OpenHat, SoundKind::Crash, SoundKind::Ride };
    for (std::size_t d = 0; d < partKinds.size() && static_cast<int>(d) < slotCount; ++d)
        for (const std::size_t i : order)
            if (slots[i] == 0 && kinds[i] == partKinds[d])
            {
                slots[i] = static_cast<int>(d) + 1;
                taken[d + 1] = true;
                break;
            }

    std::vector<std::size_t> rest;
    for (const std::size_t i : order)
        if (slots[i] == 0)
            rest.push_back(i);
    // The list is already in name order, and the stable sort keeps that order within each kind.
    std::stable_sort(rest.begin(), rest.end(),
                     [&](std::size_t a, std::size_t b) { return rankOf(kinds[a]) < rankOf(kinds[b]); });
    int next = 1;
    for (const std::size_t i : rest)
    {
        while (next <= slotCount && taken[static_cast<std::size_t>(next)])
            ++next;
        // Once the slots run out, the files still waiting keep 0.
        if (next > slotCount)
            break;
        slots[i] = next;
        taken[static_cast<std::size_t>(next)] = true;
    }
    return slots;
}
} // namespace kiv::kit
