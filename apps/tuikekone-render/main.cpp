// tuikekone-render: the show of a demo directory as a video, PNG frames, a WAV file and a
// timeline, rendered on the virtual clock far faster than it plays.

#include <csignal>
#include <cstdio>
#include <exception>
#include <variant>

#include "overwrite_check.hpp"
#include "platform/standard_streams.hpp"
#include "platform/version.hpp"
#include "render_error.hpp"
#include "render_options.hpp"
#include "render_run.hpp"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

extern "C" void on_interrupt(int) {
    g_interrupted = 1;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: nothing opened later may take the number of a closed standard stream.
    if (!tk::open_closed_standard_streams()) {
        std::fputs("tuikekone-render: a standard stream is closed and /dev/null cannot be opened\n",
                   stderr);
        return 1;
    }
    using namespace tk::render;
    ParsedCommandLine parsed = parse_command_line(argc, argv);
    if (std::holds_alternative<HelpRequested>(parsed)) {
        std::fputs(help_text().c_str(), stdout);
        return 0;
    }
    if (std::holds_alternative<VersionRequested>(parsed)) {
        std::printf("%s\n", tk::kVersionLine);
        return 0;
    }
    if (auto* usage = std::get_if<UsageError>(&parsed)) {
        std::fprintf(stderr, "tuikekone-render: %s (see --help)\n", usage->message.c_str());
        return 2;
    }
    const RenderOptions& options = std::get<RenderOptions>(parsed);
    try {
        // Before the signal handlers: a Ctrl+C at the question ends the program at once.
        confirm_overwrite(options);
    } catch (const RenderError& e) {
        std::fprintf(stderr, "tuikekone-render: %s\n", e.what());
        return 1;
    }
    // A pipe whose reader has gone is an error to report, not a reason to die silently.
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGINT, on_interrupt);
    std::signal(SIGTERM, on_interrupt);
    try {
        run_render(options, &g_interrupted);
        return 0;
    } catch (const Interrupted&) {
        std::fputs("\ntuikekone-render: interrupted; no partial file left\n", stderr);
        return 130;
    } catch (const RenderError& e) {
        std::fprintf(stderr, "tuikekone-render: %s\n", e.what());
        return 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tuikekone-render: %s\n", e.what());
        return 1;
    }
}
