#pragma once

#include <optional>
#include <string>
#include <vector>

namespace kiv::render
{
struct CommandLine
{
    std::string stateFile;
    std::string outputFolder;
    int song = -1; // 0..63, -1: the song being edited
    bool stems = false;
    double tailSeconds = 0.0; // 0: automatic
    int sampleRate = 44100;
    int bitsPerSample = 24;
    int jobs = 0; // 0: one per core
    bool midi = false;
    bool midiPattern = false;
};

inline constexpr const char* kUsage =
    "usage: kiv-render STATE.file OUTDIR [--song N] [--stems] [--tail auto|SECONDS] [--rate HZ]\n"
    "                  [--bits 16|24|32] [--jobs N] [--midi] [--midi-pattern]\n";

// The parsed command line, or the message that says what is wrong with it.
std::optional<CommandLine> parseCommandLine(const std::vector<std::string>& args, std::string& error);
} // namespace kiv::render
