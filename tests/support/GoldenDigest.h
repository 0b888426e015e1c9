/*
 * Reduces a render to a small digest, stores it as text and reports how a later render departs
 * from it. of() measures the audio and takes over the MIDI, text() and parse() convert to and from
 * the stored form, and differencesFrom() compares a new digest with the stored one. MIDI and
 * onsets must match exactly, while loudness, peaks and picked samples may differ by a tolerance.
 * The line order that text() writes matters to parse(), which needs the channel count before the
 * rows that depend on it.
 */
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kiv::test
{
// A compact fingerprint of a rendered piece of audio and MIDI, small enough to
// keep in the source tree as text: loudness per window, where sound starts
// out of silence, a sparse set of exact samples and every MIDI message that
// went out. Two renders that sound the same give digests that compare equal
// within a small tolerance.
struct GoldenDigest
{
    // Changing this or kPickEvery makes parse() refuse the digests stored so far, as their rows
    // would describe other samples.
    static constexpr int kWindow = 512;   // samples per loudness window
    static constexpr int kPickEvery = 997; // a prime, so picks drift through every block phase
    // Onsets: sound reaching kLoud after at least kQuietRun samples below kQuiet.
    static constexpr float kQuiet = 1.0e-4f;
    // The gap between kQuiet and kLoud keeps a signal that hovers around one level from firing
    // again and again.
    static constexpr float kLoud = 1.0e-3f;
    static constexpr int kQuietRun = 256;

    struct MidiMessage
    {
        std::int64_t sample = 0;
        // Held as int so that the streams write and read numbers; a byte type would be treated as
        // a character.
        std::vector<int> bytes;
        bool operator==(const MidiMessage&) const = default;
    };

    struct Onset
    {
        // Channels are searched separately, so a sound on two channels gives two onsets, grouped
        // by channel rather than by time.
        int channel = 0;
        std::int64_t sample = 0;
        bool operator==(const Onset&) const = default;
    };

    double rate = 0.0;
    int channels = 0;
    std::int64_t samples = 0;
    std::vector<MidiMessage> midi;
    std::vector<Onset> onsets;
    std::vector<std::vector<float>> rms;   // [window][channel]
    std::vector<std::vector<float>> peak;  // [window][channel]
    std::vector<std::vector<float>> picks; // [pick][channel], sample pick * kPickEvery

    // audio[channel][sample]; midi messages with absolute sample positions.
    static GoldenDigest of(double rate, const std::vector<std::vector<float>>& audio, std::vector<MidiMessage> midi)
    {
        GoldenDigest d;
        d.rate = rate;
        d.channels = static_cast<int>(audio.size());
        // The length comes from the first channel, so the others must be at least as long: the
        // loops below index them all up to it. With no channels the digest has no rows.
        d.samples = audio.empty() ? 0 : static_cast<std::int64_t>(audio[0].size());
        d.midi = std::move(midi);
        const auto n = static_cast<std::size_t>(d.samples);
        for (std::size_t from = 0; from < n; from += kWindow)
        {
            // The last window may be short: 1000 samples give 0..511 and 512..999, the second with
            // 488 samples.
            const std::size_t to = std::min(n, from + kWindow);
            std::vector<float> r, p;
            for (const auto& x : audio)
            {
                double sum = 0.0;
                float top = 0.0f;
                for (std::size_t i = from; i < to; ++i)
                {
                    // Squares are summed as double so that small samples are not lost to rounding
                    // over a window.
                    sum += static_cast<double>(x[i]) * x[i];
                    top = std::max(top, std::abs(x[i]));
                }
                // Dividing by the real length keeps a short last window comparable to its level;
                // to is always above from here, so this never divides by zero.
                r.push_back(static_cast<float>(std::sqrt(sum / static_cast<double>(to - from))));
                p.push_back(top);
            }
            d.rms.push_back(std::move(r));
            d.peak.push_back(std::move(p));
        }
        // Picks start at sample 0, so there is one for any audio that is not empty: 2000 samples
        // give picks at 0, 997 and 1994.
        for (std::size_t i = 0; i < n; i += kPickEvery)
        {
            std::vector<float> v;
            for (const auto& x : audio)
                v.push_back(x[i]);
            d.picks.push_back(std::move(v));
        }
        for (int ch = 0; ch < d.channels; ++ch)
        {
            const auto& x = audio[static_cast<std::size_t>(ch)];
            // Armed by a quiet run (the render starts out of silence), fired by
            // the first loud sample; a slow rise through the band between the
            // two levels still counts as one onset.
            bool armed = true;
            // Counts the quiet samples in a row up to and including the current one.
            int quiet = 0;
            for (std::size_t i = 0; i < n; ++i)
            {
                const float a = std::abs(x[i]);
                // A signal that is loud from sample 0 counts as an onset, because the search
                // starts armed.
                if (armed && a >= kLoud)
                {
                    d.onsets.push_back({ ch, static_cast<std::int64_t>(i) });
                    // Disarmed until the next quiet run, so the rest of a sustained sound adds no
                    // further onsets.
                    armed = false;
                }
                // One sample at kQuiet or above restarts the count, even if it is too soft to be
                // an onset: 255 quiet samples, a soft one and 255 more do not arm it.
                quiet = a < kQuiet ? quiet + 1 : 0;
                // Once armed, it stays so until a loud sample fires, however slowly the sound
                // rises.
                armed = armed || quiet >= kQuietRun;
            }
        }
        return d;
    }

    // Both arguments end up in lines starting with #, which parse() skips. They must not contain
    // line breaks, or the remainder would be read as data and refused.
    std::string text(const std::string& name, const std::string& regenerate) const
    {
        std::ostringstream out;
        out << "# Golden render of the fixture \"" << name << "\" (see GoldenRenderTest.cpp).\n"
            << "# Regenerate after a deliberate change: " << regenerate << "\n";
        // These lines come first because parse() sizes each window and sample row by the channel
        // count read before it.
        out << "rate " << number(rate) << "\nchannels " << channels << "\nsamples " << samples << "\nwindowSize " << kWindow
            << "\npickEvery " << kPickEvery << "\n";
        for (const auto& m : midi)
        {
            out << "midi " << m.sample;
            for (int b : m.bytes)
                out << ' ' << b;
            out << '\n';
        }
        for (const auto& o : onsets)
            out << "onset " << o.channel << ' ' << o.sample << '\n';
        for (std::size_t w = 0; w < rms.size(); ++w)
        {
            // RMS and peak alternate channel by channel, the order in which parse() reads them
            // back.
            out << "window " << w;
            for (int ch = 0; ch < channels; ++ch)
                out << ' ' << number(rms[w][static_cast<std::size_t>(ch)]) << ' '
                    << number(peak[w][static_cast<std::size_t>(ch)]);
            out << '\n';
        }
        for (std::size_t k = 0; k < picks.size(); ++k)
        {
            // The line names the sample position and not the pick number: pick 2 is written as
            // 1994.
            out << "sample " << static_cast<std::int64_t>(k) * kPickEvery;
            for (float v : picks[k])
                out << ' ' << number(v);
            out << '\n';
        }
        return out.str();
    }

    // Reads what text() wrote; false on anything malformed.
    static bool parse(const std::string& text, GoldenDigest& d)
    {
        std::istringstream in(text);
        std::string line;
        // These stay 0 if their lines are absent, which the final check then refuses.
        int window = 0, pick = 0;
        while (std::getline(in, line))
        {
            if (line.empty() || line[0] == '#')
                continue;
            std::istringstream fields(line);
            std::string key;
            fields >> key;
            if (key == "rate")
                fields >> d.rate;
            else if (key == "channels")
                fields >> d.channels;
            else if (key == "samples")
                fields >> d.samples;
            else if (key == "windowSize")
                fields >> window;
            else if (key == "pickEvery")
                fields >> pick;
            else if (key == "midi")
            {
                MidiMessage m;
                fields >> m.sample;
                int b = 0;
                // The number of bytes is not stored, so reading goes on until it fails. At the end
                // of the line that is expected; a failure before it means a field that is no
                // number.
                while (fields >> b)
                    m.bytes.push_back(b);
                if (! fields.eof() || m.bytes.empty())
                    return false;
                // The loop always leaves the fail state set, so it is cleared or the shared check
                // below would refuse every MIDI line.
                fields.clear();
                d.midi.push_back(std::move(m));
            }
            else if (key == "onset")
            {
                Onset o;
                fields >> o.channel >> o.sample;
                d.onsets.push_back(o);
            }
            else if (key == "window")
            {
                std::size_t w = 0;
                fields >> w;
                // Rows must come in order without gaps, since a row's index is all that ties it to
                // its samples.
                if (w != d.rms.size())
                    return false;
                std::vector<float> r(static_cast<std::size_t>(d.channels)), p(r.size());
                for (std::size_t ch = 0; ch < r.size(); ++ch)
                    fields >> r[ch] >> p[ch];
                d.rms.push_back(std::move(r));
                d.peak.push_back(std::move(p));
            }
            else if (key == "sample")
            {
                std::int64_t at = 0;
                fields >> at;
                // The position must be the one the next pick would have, so a lost or repeated
                // line is noticed here.
                if (at != static_cast<std::int64_t>(d.picks.size()) * kPickEvery)
                    return false;
                std::vector<float> v(static_cast<std::size_t>(d.channels));
                for (auto& x : v)
                    fields >> x;
                d.picks.push_back(std::move(v));
            }
            else
                return false;
            // A failed read stays recorded in the stream, so one check covers the fields read in
            // the branches above.
            if (fields.fail())
                return false;
        }
        // Digests made with another window or pick spacing are refused, because their rows cannot
        // be compared with those of of().
        return window == kWindow && pick == kPickEvery && d.channels > 0;
    }

    // The first difference of each kind between a render (this) and the
    // stored digest, one line each; empty when they agree.
    std::string differencesFrom(const GoldenDigest& golden, float tolerance) const
    {
        std::ostringstream out;
        // With another layout the rows would not line up, so this is the only difference reported.
        if (rate != golden.rate || channels != golden.channels || samples != golden.samples)
        {
            out << "  layout: " << samples << " samples of " << channels << " channels at " << number(rate)
                << " Hz where the file has " << golden.samples << " of " << golden.channels << " at "
                << number(golden.rate) << "\n";
            return out.str();
        }
        // Running to the longer list finds a message that only one side has; describe() shows the
        // absent one as none. Stopping at the first mismatch avoids a flood of lines when one
        // extra message shifts the rest.
        for (std::size_t i = 0; i < std::max(midi.size(), golden.midi.size()); ++i)
        {
            if (i < midi.size() && i < golden.midi.size() && midi[i] == golden.midi[i])
                continue;
            out << "  MIDI message " << i << ": " << describe(midi, i) << " where the file has "
                << describe(golden.midi, i) << "\n";
            break;
        }
        // Onsets are compared without tolerance, so a sound that starts one sample late is
        // reported.
        for (std::size_t i = 0; i < std::max(onsets.size(), golden.onsets.size()); ++i)
        {
            if (i < onsets.size() && i < golden.onsets.size() && onsets[i] == golden.onsets[i])
                continue;
            out << "  onset " << i << ": " << describe(onsets, i) << " where the file has "
                << describe(golden.onsets, i) << "\n";
            break;
        }
        if (const auto at = firstDifference(rms, golden.rms, tolerance); at.first >= 0)
            out << "  window " << at.first << " (samples " << at.first * kWindow << ".." << (at.first + 1) * kWindow - 1
                << "), channel " << at.second << ": RMS " << number(rms[at.first][at.second]) << " where the file has "
                << number(golden.rms[at.first][at.second]) << "\n";
        if (const auto at = firstDifference(peak, golden.peak, tolerance); at.first >= 0)
            out << "  window " << at.first << " (samples " << at.first * kWindow << ".." << (at.first + 1) * kWindow - 1
                << "), channel " << at.second << ": peak " << number(peak[at.first][at.second])
                << " where the file has " << number(golden.peak[at.first][at.second]) << "\n";
        if (const auto at = firstDifference(picks, golden.picks, tolerance); at.first >= 0)
            out << "  sample " << at.first * kPickEvery << ", channel " << at.second << ": "
                << number(picks[at.first][at.second]) << " where the file has "
                << number(golden.picks[at.first][at.second]) << "\n";
        return out.str();
    }

    // Shortest text that reads back as the same float or double.
    static std::string number(double v)
    {
        char buffer[40];
        // Nine significant digits are enough for any float to read back unchanged: 0.1f is written
        // as 0.100000001.
        std::snprintf(buffer, sizeof buffer, "%.9g", v);
        return buffer;
    }

private:
    using Rows = std::vector<std::vector<float>>;

    // Row and column of the first value that differs by more than the
    // tolerance, or (-1, -1).
    static std::pair<int, int> firstDifference(const Rows& a, const Rows& b, float tolerance)
    {
        // Compares the rows and columns that both sides have. The condition is a negated <= so
        // that a NaN, for which every comparison is false, counts as a difference.
        for (std::size_t r = 0; r < a.size() && r < b.size(); ++r)
            for (std::size_t c = 0; c < a[r].size() && c < b[r].size(); ++c)
                if (! (std::abs(a[r][c] - b[r][c]) <= tolerance))
                    return { static_cast<int>(r), static_cast<int>(c) };
        return { -1, -1 };
    }

    static std::string describe(const std::vector<MidiMessage>& list, std::size_t i)
    {
        // An index past the end is allowed, because the caller walks to the length of the longer
        // list.
        if (i >= list.size())
            return "none";
        std::ostringstream s;
        s << '[';
        for (std::size_t b = 0; b < list[i].bytes.size(); ++b)
            s << (b > 0 ? " " : "") << list[i].bytes[b];
        s << "] at sample " << list[i].sample;
        return s.str();
    }

    static std::string describe(const std::vector<Onset>& list, std::size_t i)
    {
        if (i >= list.size())
            return "none";
        return "channel " + std::to_string(list[i].channel) + " at sample " + std::to_string(list[i].sample);
    }
};
} // namespace kiv::test
