// SIGINT, SIGTERM and SIGHUP from the terminal at the built program in its window (SDL's
// offscreen video driver): how the program ends, and that the window's hold on the last
// screen gives way to them.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "pcx_writer.hpp"
#include "support/child_process.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;
using Environment = std::map<std::string, std::string>;

constexpr const char* kNoMusicLine = "TUIKEKONE 1.72 ei löydä musiikkia!\n";

// No music, and a description file of its own so that nobody is asked for a demo's name.
void make_no_music_directory(const test::TempDir& dir) {
    dir.write("file_id.diz", "A demo of a test\r\n");
}

// The built program in `show_dir` with nothing on standard input.
class ShowProcess {
  public:
    ShowProcess(const test::TempDir& show_dir, const Environment& env)
        : child_({TK_SHOW_BINARY}, show_dir.path(), changes(env)) {
        child_.close_input();
    }

    // The raw wait status, or nothing when the process is still there after `limit` (which
    // guards against a hang; it measures nothing).
    std::optional<int> wait(std::chrono::milliseconds limit = 30s) {
        return child_.wait_status(limit);
    }

    // Whether the program has put its own handler on the signal (from /proc).
    bool catches(int signal_number) const {
        std::ifstream status("/proc/" + std::to_string(child_.pid()) + "/status");
        std::string line;
        while (std::getline(status, line)) {
            if (line.rfind("SigCgt:", 0) == 0) {
                return (std::stoull(line.substr(7), nullptr, 16) >> (signal_number - 1)) & 1;
            }
        }
        return false;
    }
    bool wait_until_catches(int signal_number) const {
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!catches(signal_number)) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    void signal(int signal_number) const { child_.signal(signal_number); }
    std::string out() const { return child_.out(); }
    std::string err() const { return child_.err(); }

  private:
    // The variables that change what the program does are the test's alone.
    static test::EnvironmentChanges changes(const Environment& env) {
        test::EnvironmentChanges all = {{"TUIKEKONE_FULLSCREEN", std::nullopt},
                                        {"TUIKEKONE_NO_HOLD", std::nullopt},
                                        {"VUOLASKA.TEXT", std::nullopt}};
        for (const auto& [name, value] : env) all[name] = value;
        return all;
    }

    test::ChildProcess child_;
};

const Environment kOffscreen = {
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"TUIKEKONE_AUDIO", "none"}};

// Without the keyboard hook either signal is the console's Ctrl-Break: the program ends
// with 255 at the console's next write or at the end of its pause, whichever the signal
// finds first (the no-music pause is 3000 ms here, so one is always still to come).
TEST(SdlSignalExit, SignalAtTheConsoleEndsTheProgramWith255) {
    for (int signal_number : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(strsignal(signal_number));
        test::TempDir dir;
        make_no_music_directory(dir);
        Environment env = kOffscreen;
        env["TUIKEKONE_NO_HOLD"] = "1";
        ShowProcess show(dir, env);
        ASSERT_TRUE(show.wait_until_catches(signal_number));
        show.signal(signal_number);

        const std::optional<int> status = show.wait();
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 255) << show.err();
        EXPECT_EQ(show.err(), "");
    }
}

// After the show the window holds the last screen until a key is pressed; a signal from
// the terminal ends the hold as well, and the show's own exit code stays.
TEST(SdlSignalExit, SignalEndsTheHoldOnTheLastScreen) {
    test::TempDir dir;
    make_no_music_directory(dir);
    Environment env = kOffscreen;
    env["VUOLASKA.TEXT"] = "OFF";
    ShowProcess show(dir, env);

    // The screen reaches standard output just before the hold begins.
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (show.out().empty() && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(10ms);
    }
    ASSERT_EQ(show.out(), kNoMusicLine);
    ASSERT_FALSE(show.wait(500ms)) << "the window did not hold the last screen";
    show.signal(SIGINT);

    const std::optional<int> status = show.wait();
    ASSERT_TRUE(status) << "the hold did not end";
    ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
    EXPECT_EQ(WEXITSTATUS(*status), 1);
    EXPECT_EQ(show.err(), "");
}

// Sees the pictures of a demo directory being opened. The show opens its first picture
// after the keyboard hook is installed, so once that was seen, the show was under way.
class PictureOpenWatch {
  public:
    explicit PictureOpenWatch(const std::filesystem::path& dir)
        : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
        if (fd_ >= 0) inotify_add_watch(fd_, dir.c_str(), IN_OPEN);
    }
    ~PictureOpenWatch() {
        if (fd_ >= 0) close(fd_);
    }
    bool ready() const { return fd_ >= 0; }

    bool picture_opened() {
        alignas(inotify_event) char buffer[4096];
        ssize_t size = 0;
        while ((size = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + size;) {
                const auto* event = reinterpret_cast<const inotify_event*>(p);
                if (event->len > 0 && std::string_view(event->name).ends_with(".PCX")) {
                    opened_ = true;
                }
                p += sizeof(inotify_event) + event->len;
            }
        }
        return opened_;
    }

  private:
    int fd_ = -1;
    bool opened_ = false;
};

constexpr const char* kAbortScreen = "TUIKEKONE 1.72 oudosti lopetettu! AUTA!!\n";

// The moment a signal is sent: after the program has put its handlers in place, and for
// SIGINT (which before the show is only noticed at the console's next use) after the show
// began, then a pause that differs from run to run.
struct SignalMoment {
    int signal_number;
    std::chrono::milliseconds pause;
};

std::vector<SignalMoment> moments(const std::vector<int>& signals, int runs, int step_ms) {
    std::vector<SignalMoment> out;
    for (int i = 0; i < runs; ++i) {
        out.push_back({signals[i % signals.size()], std::chrono::milliseconds(i * step_ms % 97)});
    }
    return out;
}

// The show's song never moves on, so it would show its one picture for ever: every run ends
// by the signal. Sent during the show, it is Esc's road (the abort line, exit code 1),
// whenever it is looked at. Sent before, at the console, it is Ctrl-Break (255), and the
// show, stopped at its first frame, leaves a blank screen.
TEST(SdlSignalExit, ASignalDuringTheShowIsTheAbortAtWhateverMomentItComes) {
    test::TempDir dir;
    make_no_music_directory(dir);
    test::write_fast_mod(dir, "STILL.MOD", 1);
    // A plain-copy picture (its name's character sum is 0 mod 8).
    tools::write_file(dir / "KUVA.PCX", tools::encode_pcx(tools::Picture{
                                            320, 200, std::vector<std::uint8_t>(64000, 1), {}}));
    Environment env = kOffscreen;
    env["TUIKEKONE_NO_HOLD"] = "1";

    int in_show = 0;
    for (const SignalMoment& m : moments({SIGTERM, SIGHUP, SIGINT}, 12, 23)) {
        SCOPED_TRACE(std::string(strsignal(m.signal_number)) + " after " +
                     std::to_string(m.pause.count()) + " ms");
        PictureOpenWatch watch(dir.path());
        ASSERT_TRUE(watch.ready());
        ShowProcess show(dir, env);
        ASSERT_TRUE(show.wait_until_catches(m.signal_number));
        if (m.signal_number == SIGINT) {
            const auto deadline = std::chrono::steady_clock::now() + 30s;
            while (!watch.picture_opened() && std::chrono::steady_clock::now() < deadline) {
                std::this_thread::sleep_for(1ms);
            }
        }
        std::this_thread::sleep_for(m.pause);
        const bool show_began = watch.picture_opened();
        show.signal(m.signal_number);

        const std::optional<int> status = show.wait();
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
        const int code = WEXITSTATUS(*status);
        if (show_began || code != 255) {
            EXPECT_EQ(code, 1) << "the show had begun: " << show_began;
            EXPECT_EQ(show.out(), kAbortScreen);
        } else {
            EXPECT_EQ(show.out(), "");
        }
        EXPECT_EQ(show.err(), "");
        in_show += show_began;
    }
    // Most moments fall in the show; were none there, the test would have shown nothing.
    EXPECT_GT(in_show, 0);
}

// No description file: the program asks for the demo's name and waits for it for ever, at
// the console. Any signal there is Ctrl-Break, never the show's abort.
TEST(SdlSignalExit, ASignalAtTheNameDialogIsCtrlBreakAtWhateverMomentItComes) {
    test::TempDir dir;
    test::write_fast_mod(dir, "STILL.MOD", 1);
    dir.write("KUVA.PCX", std::string(100, '\0'));
    Environment env = kOffscreen;
    env["TUIKEKONE_NO_HOLD"] = "1";

    for (const SignalMoment& m : moments({SIGTERM, SIGHUP, SIGINT}, 6, 11)) {
        SCOPED_TRACE(std::string(strsignal(m.signal_number)) + " after " +
                     std::to_string(m.pause.count()) + " ms");
        ShowProcess show(dir, env);
        ASSERT_TRUE(show.wait_until_catches(m.signal_number));
        std::this_thread::sleep_for(m.pause);
        show.signal(m.signal_number);

        const std::optional<int> status = show.wait();
        ASSERT_TRUE(status) << "the program did not end";
        ASSERT_TRUE(WIFEXITED(*status)) << "killed by signal " << WTERMSIG(*status);
        EXPECT_EQ(WEXITSTATUS(*status), 255);
        EXPECT_EQ(show.out().find("oudosti"), std::string::npos) << show.out();
        EXPECT_EQ(show.err(), "");
    }
}

}  // namespace
}  // namespace tk
