// The built program on a machine without a display: no X, no Wayland and no video driver
// chosen by the user. SDL would fall back to a driver that shows nothing, and the show
// would run unseen and then wait for a key nobody can press.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "support/child_process.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

TEST(NoDisplay, NoWindowIsOneLineOnStandardErrorAndExitCodeOne) {
    // There SDL may open a real screen on the console without X or Wayland.
    if (std::filesystem::exists("/dev/dri")) GTEST_SKIP() << "this machine has a DRM device";
    test::TempDir demo;
    // A demo that would otherwise run its whole course: no name to ask, the no-music line,
    // then the hold on it.
    demo.write("file_id.diz", "A demo of a test\r\n");
    // A session's own runtime directory, so that the Wayland client library has nothing
    // to say about a missing one.
    test::TempDir runtime;
    const test::EnvironmentChanges env = {
        {"DISPLAY", std::nullopt},
        {"WAYLAND_DISPLAY", std::nullopt},
        {"WAYLAND_SOCKET", std::nullopt},
        {"SDL_VIDEODRIVER", std::nullopt},
        {"XDG_RUNTIME_DIR", runtime.path().string()},
        {"SDL_AUDIODRIVER", "dummy"},
        {"TUIKEKONE_AUDIO", "none"},
        {"TUIKEKONE_NO_HOLD", std::nullopt},
        {"TUIKEKONE_FULLSCREEN", std::nullopt},
        {"VUOLASKA.TEXT", "OFF"},
    };
    test::ChildProcess show({TK_SHOW_BINARY}, demo.path(), env);

    // A guard against the hang; it measures nothing.
    const std::optional<int> code = show.wait(30s);
    ASSERT_TRUE(code) << "the program did not end; it said: " << show.out() << show.err();
    EXPECT_EQ(*code, 1);
    EXPECT_EQ(show.out(), "") << "the show ran without a window";
    const std::string err = show.err();
    EXPECT_EQ(err.rfind("tuikekone: cannot open a window: ", 0), 0u) << err;
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

}  // namespace
}  // namespace tk
