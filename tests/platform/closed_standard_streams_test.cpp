// The programs started with standard input, output and error closed (`tuikekone >&-`).
// Whatever the program opens first would take those numbers: the X connection as standard
// output got the last text screen written into it, and the program waited for ever.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "platform/standard_streams.hpp"
#include "support/child_process.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

// A short song and no pictures: the closing follows at once and the show ends with 0.
void make_demo(const test::TempDir& demo) {
    demo.write("file_id.diz", "A demo of a test\r\n");
    test::write_fast_mod(demo, "SONG.MOD", 1);
}

struct ClosedRun {
    std::optional<int> code;   // nothing when it did not end
    std::string launcher_err;  // what a launcher before the program said
};

// `program` run with 0, 1 and 2 closed, after `launcher` (which keeps its own streams).
ClosedRun run_closed(std::vector<std::string> launcher, const std::vector<std::string>& program,
                     const test::TempDir& demo, const test::EnvironmentChanges& env) {
    std::vector<std::string> argv = std::move(launcher);
    for (const char* part : {"sh", "-c", "exec \"$@\" <&- >&- 2>&-", "sh"}) argv.push_back(part);
    argv.insert(argv.end(), program.begin(), program.end());
    test::ChildProcess child(argv, demo.path(), env);
    // A guard against the hang; it measures nothing.
    ClosedRun run{child.wait(60s), ""};
    run.launcher_err = child.err();
    return run;
}

// In a process of its own: closes the descriptors of `closed` (bit n for descriptor n),
// opens them again and returns a bit for each fault found (see the test).
int reopen_in_child(unsigned closed) {
    const pid_t pid = fork();
    if (pid != 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : 0xFF;
    }
    struct stat null_device {};
    struct stat before[3]{};
    if (stat("/dev/null", &null_device) != 0) _exit(0x80);
    // The first free number above the three, wherever the test runner left off.
    const int first_free = open("/dev/null", O_RDONLY);
    close(first_free);
    for (int fd = 0; fd <= 2; ++fd) {
        if (closed & (1u << fd)) {
            close(fd);
        } else if (fstat(fd, &before[fd]) != 0) {
            _exit(0x80);
        }
    }
    int faults = tk::open_closed_standard_streams() ? 0 : 0x40;
    for (int fd = 0; fd <= 2; ++fd) {
        struct stat now {};
        if (fstat(fd, &now) != 0) {
            faults |= 1 << fd;
            continue;
        }
        if (closed & (1u << fd)) {
            const int mode = fcntl(fd, F_GETFL) & O_ACCMODE;
            const bool on_null = S_ISCHR(now.st_mode) && now.st_rdev == null_device.st_rdev;
            if (!on_null || mode != (fd == 0 ? O_RDONLY : O_WRONLY)) faults |= 1 << fd;
        } else if (now.st_dev != before[fd].st_dev || now.st_ino != before[fd].st_ino) {
            faults |= 1 << fd;
        }
    }
    // Nothing else was left open.
    if (open("/dev/null", O_RDONLY) != first_free) faults |= 0x08;
    _exit(faults);
}

// Bits 0-2: that descriptor is wrong (a closed one not on /dev/null in its direction, an
// open one changed); 0x08: a descriptor was left over; 0x40: reported failure.
TEST(ClosedStandardStreams, EachClosedOneIsOpenedOnDevNullAndTheOthersAreKept) {
    for (unsigned closed = 0; closed < 8; ++closed) {
        EXPECT_EQ(reopen_in_child(closed), 0) << "closed set " << closed;
    }
}

TEST(ClosedStandardStreams, TheShowInARealWindowEndsWithItsOwnExitCode) {
    if (!test::find_in_path("xvfb-run")) GTEST_SKIP() << "xvfb-run is not installed";
    test::TempDir demo;
    make_demo(demo);
    const test::EnvironmentChanges env = {
        {"SDL_VIDEODRIVER", "x11"},
        {"SDL_AUDIODRIVER", "dummy"},
        {"TUIKEKONE_AUDIO", "none"},
        {"TUIKEKONE_NO_HOLD", "1"},
        {"TUIKEKONE_FULLSCREEN", std::nullopt},
        {"VUOLASKA.TEXT", std::nullopt},
    };
    ClosedRun run;
    // xvfb-run's search for a free server number races with other virtual screens started
    // at the same moment; a server that did not start is tried again from elsewhere.
    for (int attempt = 0; attempt < 3; ++attempt) {
        const std::string first_server = std::to_string(300 + (getpid() + 97 * attempt) % 600);
        run = run_closed({"xvfb-run", "-a", "-n", first_server}, {TK_SHOW_BINARY}, demo, env);
        if (run.launcher_err.find("Xvfb failed to start") == std::string::npos) break;
    }
    ASSERT_TRUE(run.code) << "the program did not end";
    EXPECT_EQ(*run.code, 0) << run.launcher_err;
}

TEST(ClosedStandardStreams, TheRenderEndsWithItsOwnExitCode) {
    test::TempDir demo;
    make_demo(demo);
    // With no output named, the timeline goes to standard output: here, nowhere.
    const ClosedRun run = run_closed({}, {TK_RENDER_BINARY, "--no-progress", "."}, demo, {});
    ASSERT_TRUE(run.code) << "the program did not end";
    EXPECT_EQ(*run.code, 0);
}

}  // namespace
}  // namespace tk
