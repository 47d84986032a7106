#pragma once
// The command line of the show program: tuikekone [OPTIONS] [DEMO]. The options mirror the
// environment variables; what the command line says wins over the environment.

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>

#include "platform/scale_mode.hpp"
#include "platform/sdl/sdl_settings.hpp"

namespace tk {

// Usage errors end the program with this code before any show begins.
inline constexpr int kExitUsage = 2;

struct CommandLine {
    enum class Action { show, help, version };
    Action action = Action::show;
    // A directory or an archive; nothing: the current directory.
    std::optional<std::filesystem::path> demo;
    bool fullscreen = false;
    bool no_sound = false;
    bool no_hold = false;
    bool short_pause = false;
    std::optional<ScaleMode> scale;
};

// The arguments after the program's name. Gives the command line, or the one line that
// says what is wrong with it.
std::variant<CommandLine, std::string> parse_command_line(std::span<const std::string_view> args);

// The window's and the sound's settings from the environment with the options over them.
SdlSettings apply_command_line(SdlSettings settings, const CommandLine& line);

// What --help prints.
std::string help_text();

}  // namespace tk
