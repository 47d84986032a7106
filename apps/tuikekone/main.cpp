// The show in a window: runs on the demo in the current directory and leaves the last text
// screen readable, in the terminal and in the window.

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/program_exit.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/standard_streams.hpp"
#include "show/show.hpp"

namespace {

void write_stdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

bool hold_wanted() {
    const char* no_hold = std::getenv("TUIKEKONE_NO_HOLD");
    return no_hold == nullptr || std::string_view(no_hold) != "1";
}

int run() {
    tk::SdlPlatform platform;
    int code = 0;
    try {
        code = tk::run_show(platform, std::filesystem::current_path());
    } catch (const tk::ProgramExit& exit) {
        code = exit.code;
    }
    // As DOS leaves its text screen behind, the last one stays in the terminal.
    if (platform.vga().mode == tk::VideoMode::text) {
        const tk::TextScreen& text = platform.vga().text;
        write_stdout(isatty(STDOUT_FILENO) ? text.to_ansi() : text.to_utf8());
        if (hold_wanted()) platform.hold();
    }
    return code;
}

}  // namespace

int main() {
    // First of all: nothing opened later may take the number of a closed standard stream.
    if (!tk::open_closed_standard_streams()) {
        std::fputs("tuikekone: a standard stream is closed and /dev/null cannot be opened\n",
                   stderr);
        return 1;
    }
    try {
        return run();
    } catch (const tk::WindowUnavailable& e) {
        std::fprintf(stderr, "tuikekone: cannot open a window: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tuikekone: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tuikekone: unexpected failure\n");
    }
    return 1;
}
