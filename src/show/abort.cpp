/*
 * Manages the show's keyboard hook and its two ways out. Both exits end by throwing ProgramExit
 * with code 1, which run_show returns.
 */
#include "show/abort.hpp"

#include "picture/screen.hpp"
#include "platform/program_exit.hpp"
#include "platform/version.hpp"
#include "show/state.hpp"

namespace tk {

void install_keyboard_hook(ShowState& s) {
    s.platform.install_keyboard_hook([&s](std::uint8_t scan_code) {
        if (scan_code == kScanEscape) {
            s.escape_held = true;
        } else if (scan_code == (kScanEscape | kScanBreakBit)) {
            s.escape_held = false;
        }
    });
    // The flag makes remove_keyboard_hook do nothing when no hook is installed, so it can be
    // called on every exit path.
    s.keyboard_hook_installed = true;
}

void remove_keyboard_hook(ShowState& s) {
    if (!s.keyboard_hook_installed) return;
    s.platform.remove_keyboard_hook();
    s.keyboard_hook_installed = false;
}

void abort_show(ShowState& s, std::string_view message) {
    remove_keyboard_hook(s);
    set_text_mode(s.platform);
    s.console.clear();
    s.console.text_colour(kLightCyan);
    // Not guarded: a pending error only drops these lines.
    s.console.write_line(std::string(kVersionLine) + " oudosti lopetettu! AUTA!! ");
    s.shut_down_music();
    // An empty or one-character message adds no second line.
    if (message.size() > 1) {
        s.console.text_colour(kLightRed);
        s.console.write_line();
        s.console.write_line(message);
    }
    s.work_buffer.reset();
    s.picture_buffer.reset();
    throw ProgramExit{1};
}

void exit_without_music(ShowState& s) {
    s.shut_down_music();
    throw ProgramExit{1};
}

}  // namespace tk
