/*
 * Parses the arguments from left to right into a CommandLine and returns the first error as one
 * line of text. An argument that is not an option is the demo, and only one demo is allowed; after
 * "--", every argument counts as a demo. --help and --version return at once, so nothing after
 * them is checked, not even arguments that would be errors. apply_command_line then lays the
 * parsed options over settings read from the environment: flags can only switch settings on, and
 * the scale applies only when one was given.
 */
#include "command_line.hpp"

namespace tk {
namespace {

std::string unknown_option(std::string_view arg) {
    return "unknown option '" + std::string(arg) + "'";
}

std::optional<std::string> set_scale(CommandLine& line, std::string_view name) {
    if (const auto mode = parse_scale_mode(name)) {
        line.scale = *mode;
        return std::nullopt;
    }
    return "--scale takes sharp, nearest or integer, not '" + std::string(name) + "'";
}

// A flag without a value; false when `arg` is none of them.
bool set_flag(CommandLine& line, std::string_view arg) {
    if (arg == "--fullscreen") {
        line.fullscreen = true;
    } else if (arg == "--no-sound") {
        line.no_sound = true;
    } else if (arg == "--no-hold") {
        line.no_hold = true;
    } else if (arg == "--short-pause") {
        line.short_pause = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

std::variant<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args) {
    CommandLine line;
    bool options_ended = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        // A lone "-" is not an option, so it is taken as the demo's path.
        const bool is_option = !options_ended && arg.size() > 1 && arg[0] == '-';
        if (!is_option) {
            // The duplicate is checked first, so an empty argument after a demo is reported as a
            // second demo.
            if (line.demo) return "only one demo can be given, not also '" + std::string(arg) + "'";
            if (arg.empty()) return std::string("the demo's name is empty");
            line.demo = std::filesystem::path(arg);
            continue;
        }
        // From here on, even arguments such as "--help" or "-x" become the demo.
        if (arg == "--") {
            options_ended = true;
        } else if (arg == "--help" || arg == "-h") {
            // Returns at once: later arguments, even invalid ones, are never parsed.
            line.action = CommandLine::Action::help;
            return line;
        } else if (arg == "--version") {
            line.action = CommandLine::Action::version;
            return line;
        } else if (set_flag(line, arg)) {
            continue;
        } else if (arg == "--scale") {
            // --scale as the last argument has no value to take.
            if (i + 1 == args.size())
                return std::string("--scale needs a mode: sharp, nearest or integer");
            // The next argument is taken as the value whatever it looks like: "--scale
            // --fullscreen" fails on '--fullscreen'.
            if (auto error = set_scale(line, args[++i])) return *error;
        } else if (arg.starts_with("--scale=")) {
            // The first 8 characters are "--scale=", so "--scale=sharp" gives "sharp", and
            // "--scale=" gives an empty mode that set_scale rejects.
            if (auto error = set_scale(line, arg.substr(8))) return *error;
        } else {
            return unknown_option(arg);
        }
    }
    return line;
}

SdlSettings apply_command_line(SdlSettings settings, const CommandLine& line) {
    // Flags only ever set these settings, so an option that is absent leaves the environment's
    // value; no_hold and short_pause are used by the caller instead.
    if (line.fullscreen) settings.fullscreen = true;
    if (line.no_sound) settings.sound = false;
    if (line.scale) settings.scale = *line.scale;
    return settings;
}

std::string help_text() {
    return "Usage: tuikekone [OPTIONS] [DEMO]\n"
           "Plays the pictures and the music of DEMO, a directory or an archive (.zip, .lha,\n"
           ".lzh, .rar, .7z, .tar.*); without DEMO, of the current directory.\n"
           "\n"
           "Options:\n"
           "  --fullscreen     start in fullscreen (as TUIKEKONE_FULLSCREEN=1)\n"
           "  --scale MODE     enlarge the picture: sharp, nearest or integer\n"
           "                   (as TUIKEKONE_SCALE=MODE)\n"
           "  --no-sound       play without a sound device (as TUIKEKONE_AUDIO=none)\n"
           "  --no-hold        do not wait for a key at the last text screen\n"
           "                   (as TUIKEKONE_NO_HOLD=1)\n"
           "  --short-pause    a shorter pause on the no-music message (as VUOLASKA.TEXT=OFF)\n"
           "  -h, --help       print this help and exit\n"
           "  --version        print the version and exit\n"
           "\n"
           "Esc ends the show; Alt+Enter or F11 toggles fullscreen. When the demo's\n"
           "file_id.diz is missing or was written by an old version, the show asks for\n"
           "the demo's name and writes a new one.\n"
           "\n"
           "Exit status: 0 when the show ran to its end, 1 when it was stopped or failed,\n"
           "2 for a usage error, 255 after Ctrl+C, the DOS error number after a file error.\n";
}

}  // namespace tk
