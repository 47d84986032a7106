#pragma once

#include <string_view>

namespace tk {

struct ShowState;

// The keyboard hook: Esc sets escape_held, its release clears it.
void install_keyboard_hook(ShowState& s);
void remove_keyboard_hook(ShowState& s);

// Stops the show: text mode, the abort line, music shut-down, exit code 1.
[[noreturn]] void abort_show(ShowState& s, std::string_view message);
// The exit when the directory holds no music: the sound output closed, exit code 1.
[[noreturn]] void exit_without_music(ShowState& s);

}  // namespace tk
