// The show in a window: runs on the demo given (the current directory when none is) and
// leaves the last text screen readable, in the terminal and in the window.

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_formats.hpp"
#include "archive_demo.hpp"
#include "command_line.hpp"
#include "platform/program_exit.hpp"
#include "platform/sdl/sdl_platform.hpp"
#include "platform/standard_streams.hpp"
#include "platform/version.hpp"
#include "show/show.hpp"

namespace {

// The flush puts the text out before the program waits in hold or returns.
void write_stdout(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fflush(stdout);
}

// --no-hold wins; otherwise only TUIKEKONE_NO_HOLD set exactly to "1" turns the hold off, and any
// other value or none keeps it.
bool hold_wanted(const tk::CommandLine& line) {
    if (line.no_hold) return false;
    const char* no_hold = std::getenv("TUIKEKONE_NO_HOLD");
    return no_hold == nullptr || std::string_view(no_hold) != "1";
}

// Every usage error ends with kExitUsage, after one line and a pointer to --help on standard
// error.
int usage_error(const std::string& line) {
    std::fprintf(stderr, "tuikekone: %s\nTry 'tuikekone --help' for more information.\n",
                 line.c_str());
    return tk::kExitUsage;
}

void tell(const std::filesystem::path& demo, const std::string& line) {
    // Only the last part of the demo's path is shown before the message.
    std::fprintf(stderr, "tuikekone: %s: %s\n", demo.filename().c_str(), line.c_str());
}

// Why the demo given cannot be played, or nothing when it can.
std::optional<std::string> demo_problem(const std::filesystem::path& demo) {
    struct stat st {};
    // stat follows links, so a link to a directory or a regular file passes.
    if (::stat(demo.c_str(), &st) != 0) return demo.string() + ": " + std::strerror(errno);
    // Only directories and regular files get past this check, which runs before any window opens;
    // whether a regular file is a readable archive is left to ArchiveDemo.
    if (!S_ISDIR(st.st_mode) && !S_ISREG(st.st_mode)) {
        return demo.string() + ": neither a directory nor an archive";
    }
    return std::nullopt;
}

bool is_a_directory(const std::filesystem::path& path) {
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

int run(const tk::CommandLine& line) {
    const std::filesystem::path directory =
        line.demo ? *line.demo : std::filesystem::current_path();
    tk::ShowOptions options;
    options.short_pause = line.short_pause;
    std::optional<tk::ArchiveDemo> archive;
    // is_a_directory also gives false on an error, so anything that is not a directory is tried as
    // an archive.
    if (!is_a_directory(directory)) {
        try {
            // An archive that cannot be unpacked ends the program with 1 before any window opens.
            archive.emplace(directory);
        } catch (const tk::ArchiveError& e) {
            tell(directory, e.text);
            return 1;
        }
        if (auto links = archive->links_left_out()) tell(directory, *links);
        if (auto why = archive->why_description_file_is_left()) {
            tell(directory, *why);
            // The show will not ask for the demo's name, since the file it would write could not
            // be put back.
            options.skip_description_file = true;
        }
    }
    // The environment's settings are read first and the command line's options are laid over them.
    tk::SdlPlatform platform(tk::apply_command_line(tk::sdl_settings_from_environment(), line));
    int code = 0;
    try {
        code = archive ? tk::run_show(platform, archive->directory(), options)
                       : tk::run_show(platform, directory, options);
    } catch (const tk::ProgramExit& exit) {
        // A ProgramExit thrown from the show ends it with the code it carries.
        code = exit.code;
    }
    if (archive) {
        // The description file is put back even after a show that stopped or failed; a failure
        // turns a code of 0 into 1 and keeps any other code.
        if (auto why = archive->put_back_description_file()) {
            tell(directory, *why);
            if (code == 0) code = 1;
        }
    }
    // As DOS leaves its text screen behind, the last one stays in the terminal.
    if (platform.vga().mode == tk::VideoMode::text) {
        const tk::TextScreen& text = platform.vga().text;
        // A terminal gets the screen with ANSI colours; redirected output gets plain UTF-8 text.
        write_stdout(isatty(STDOUT_FILENO) ? text.to_ansi() : text.to_utf8());
        // The hold happens only when the show left a text screen.
        if (hold_wanted(line)) platform.hold();
    }
    return code;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: nothing opened later may take the number of a closed standard stream.
    if (!tk::open_closed_standard_streams()) {
        std::fputs("tuikekone: a standard stream is closed and /dev/null cannot be opened\n",
                   stderr);
        return 1;
    }
    // The program's own name is skipped; when argc is 0 the list is empty.
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    const auto parsed = tk::parse_command_line(args);
    if (const auto* error = std::get_if<std::string>(&parsed)) return usage_error(*error);
    const tk::CommandLine& line = std::get<tk::CommandLine>(parsed);
    if (line.action == tk::CommandLine::Action::help) {
        write_stdout(tk::help_text());
        return 0;
    }
    if (line.action == tk::CommandLine::Action::version) {
        write_stdout(std::string(tk::kVersionLine) + "\n");
        return 0;
    }
    if (line.demo) {
        // A demo that does not exist, or is neither a directory nor a regular file, is a usage
        // error with code 2 before anything starts.
        if (auto problem = demo_problem(*line.demo)) return usage_error(*problem);
    }
    try {
        return run(line);
    } catch (const tk::WindowUnavailable& e) {
        std::fprintf(stderr, "tuikekone: cannot open a window: %s\n", e.what());
    } catch (const std::exception& e) {
        std::fprintf(stderr, "tuikekone: %s\n", e.what());
    } catch (...) {
        std::fprintf(stderr, "tuikekone: unexpected failure\n");
    }
    // Any exception that reaches this point ends the program with 1 after one line on standard
    // error.
    return 1;
}
