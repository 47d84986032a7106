// The built program itself, in a window on SDL's offscreen video driver.

#include <gtest/gtest.h>

#include <chrono>
#include <string>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs the program in `directory` with the environment changed by `changes`.
Outcome run_program(const test::TempDir& directory, const test::EnvironmentChanges& changes) {
    test::ChildProcess child({TK_SHOW_BINARY}, directory.path(), changes);
    child.close_input();
    // A guard against a program that never ends; it measures nothing.
    const std::optional<int> code = child.wait(std::chrono::seconds(30));
    if (!code) ADD_FAILURE() << "the program did not end";
    return {code.value_or(-1), child.out(), child.err()};
}

const test::EnvironmentChanges kOffscreen = {
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"TUIKEKONE_NO_HOLD", "1"},
    {"TUIKEKONE_FULLSCREEN", "0"},    {"VUOLASKA.TEXT", "OFF"},
};

TEST(SdlWindow, WithoutMusicTheLineStaysInTheTerminal) {
    test::TempDir directory;
    // A current description file, so that nobody is asked for the demo's name.
    directory.write("file_id.diz", "A demo of a test\r\n");
    directory.write("KUVA.PCX", std::string(200, '\0'));
    const Outcome outcome = run_program(directory, kOffscreen);
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("TUIKEKONE 1.72 ei löydä musiikkia!"), std::string::npos)
        << outcome.out;
    // Not a terminal: plain UTF-8 without colour sequences.
    EXPECT_EQ(outcome.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST(SdlWindow, NoWindowIsOneLineOnStandardErrorAndExitCodeOne) {
    test::TempDir directory;
    auto env = kOffscreen;
    env["SDL_VIDEODRIVER"] = "no-such-video-driver";
    const Outcome outcome = run_program(directory, env);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.rfind("tuikekone: cannot open a window: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

}  // namespace
}  // namespace tk
