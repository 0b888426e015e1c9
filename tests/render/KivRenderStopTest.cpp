// kiv-render stopped by SIGTERM or SIGINT while it writes: the export is
// cancelled, its unfinished hidden files are removed, and the program ends as
// killed by that signal.
#include <gtest/gtest.h>

#include "plugin/KIVStudioProcessor.h"

#include <array>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <spawn.h>
#include <sys/inotify.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace
{
namespace fs = std::filesystem;

struct StopFolder
{
    StopFolder()
        : path(fs::temp_directory_path()
               / ("kiv-render-stop-" + std::to_string(::getpid()) + "-" + std::to_string(n++)))
    {
        fs::remove_all(path);
        fs::create_directories(path / "out");
    }
    ~StopFolder() { fs::remove_all(path); }
    fs::path path;
    static inline int n = 0;
};

// A song of 256 positions at 20 bpm (about 51 minutes): far longer than the
// test waits, so the export is always still writing when the signal comes.
void writeLongSongState(const fs::path& file)
{
    KIVStudioProcessor p;
    auto bank = p.copySongs();
    bank.edit.tempo = 20.0;
    bank.edit.tempoLock = true;
    bank.edit.positions.assign(256, kiv::song::Position { 0, 0 });
    p.replaceSongs(std::move(bank));
    juce::MemoryBlock state;
    p.getStateInformation(state);
    std::ofstream(file, std::ios::binary)
        .write(static_cast<const char*>(state.getData()), static_cast<std::streamsize>(state.getSize()));
}

// Waits until a file whose name contains `part` is created in `folder`.
bool waitForPartialFile(const fs::path& folder, const std::string& part, int timeoutMs)
{
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0)
        return false;
    bool seen = false;
    if (::inotify_add_watch(fd, folder.c_str(), IN_CREATE) >= 0)
    {
        // A file made before the watch began counts as well.
        for (const auto& entry : fs::directory_iterator(folder))
            seen = seen || entry.path().filename().string().find(part) != std::string::npos;
        pollfd waiting { fd, POLLIN, 0 };
        while (! seen && ::poll(&waiting, 1, timeoutMs) > 0)
        {
            alignas(inotify_event) std::array<char, 4096> buffer {};
            const auto got = ::read(fd, buffer.data(), buffer.size());
            for (ssize_t at = 0; at < got;)
            {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
                if (event->len > 0 && std::string(event->name).find(part) != std::string::npos)
                    seen = true;
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }
    ::close(fd);
    return seen;
}

// The child's wait status once it ends, or -1 when it is still running after
// the timeout (it is killed then).
int waitForRenderExit(pid_t pid, int timeoutMs)
{
    const int fd = static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
    if (fd >= 0)
    {
        pollfd ended { fd, POLLIN, 0 };
        const bool done = ::poll(&ended, 1, timeoutMs) > 0;
        ::close(fd);
        if (! done)
            ::kill(pid, SIGKILL);
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid)
        return -1;
    return status;
}
} // namespace

TEST(KivRenderStop, AStopSignalRemovesTheUnfinishedFiles)
{
    for (const auto& [signal, name] : { std::pair { SIGTERM, "SIGTERM" }, std::pair { SIGINT, "SIGINT" } })
    {
        SCOPED_TRACE(name);
        StopFolder dir;
        writeLongSongState(dir.path / "long.kiv");
        const std::string program = KIV_RENDER_PATH;
        const std::string state = (dir.path / "long.kiv").string();
        const std::string out = (dir.path / "out").string();
        std::vector<std::string> args = { program, state, out, "--stems", "--jobs", "2", "--rate", "8000" };
        std::vector<char*> argv;
        argv.reserve(args.size() + 1);
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);

        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&files, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        ASSERT_EQ(::posix_spawn(&pid, program.c_str(), &files, nullptr, argv.data(), environ), 0);
        posix_spawn_file_actions_destroy(&files);

        const bool writing = waitForPartialFile(dir.path / "out", ".part-01.wav.partial", 60000);
        ::kill(pid, writing ? signal : SIGKILL);
        const int status = waitForRenderExit(pid, 60000);
        ASSERT_TRUE(writing) << "no stem was being written";
        ASSERT_TRUE(WIFSIGNALED(status)) << "status " << status;
        EXPECT_EQ(WTERMSIG(status), signal);

        // Nothing unfinished is left, and nothing under a final name either:
        // no file of this export was complete.
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir.path / "out"))
            left.push_back(entry.path().filename().string());
        EXPECT_TRUE(left.empty()) << left.front();
    }
}
