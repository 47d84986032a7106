/*
 * Carries out console I/O on the platform's text screen and keyboard, with two ways of leaving the
 * program by ProgramExit. A requested break ends it with 255 and is checked before each write and
 * line read and after each delay. The I/O error stop prints the runtime error line and the English
 * reason, then exits with the pending error number. Writes and line reads do nothing while an I/O
 * error is pending.
 */
#include "dos/console.hpp"

#include <cstdio>

#include "platform/program_exit.hpp"

namespace tk {

void Console::check_break() {
    if (platform_.break_requested()) throw ProgramExit{kExitBreak};
}

void Console::text_colour(std::uint8_t colour) {
    platform_.vga().text.set_text_colour(colour);
}

void Console::write(std::string_view cp437) {
    check_break();
    if (io_.pending != 0) return;
    TextScreen& screen = platform_.vga().text;
    for (char c : cp437) {
        if (screen.put(static_cast<std::uint8_t>(c))) platform_.bell();
    }
}

void Console::write_line(std::string_view cp437) {
    write(cp437);
    write("\r\n");
}

void Console::clear() {
    platform_.vga().text.clear();
}

std::string Console::read_line() {
    check_break();
    std::string line;
    if (io_.pending != 0) return line;
    TextScreen& screen = platform_.vga().text;
    for (;;) {
        std::optional<KeyPress> key = platform_.read_key();
        // No key at all ends the program the same way a break does.
        if (!key) throw ProgramExit{kExitBreak};
        std::uint8_t ch = key->character;
        // Each key is recognised by its character or, when the character is 0, by its scan code.
        if (ch == 0x0D || (ch == 0 && key->scan_code == kScanEnter)) {
            screen.new_line();
            return line;
        }
        if (ch == 0x08 || (ch == 0 && key->scan_code == kScanBackspace)) {
            if (!line.empty()) {
                line.pop_back();
                screen.write("\b \b");
            }
        } else if (ch == 0x1B || (ch == 0 && key->scan_code == kScanEscape)) {
            while (!line.empty()) {
                line.pop_back();
                screen.write("\b \b");
            }
        } else if (ch >= 0x20 && line.size() < kLineInputMax) {
            line += static_cast<char>(ch);
            screen.put(ch);
        }
    }
}

void Console::delay(std::uint32_t ms) {
    platform_.delay_ms(ms);
    check_break();
}

void Console::check_io(std::uint16_t site) {
    if (io_.pending != 0) io_error_stop(site);
}

void Console::io_error_stop(std::uint16_t site) {
    int code = io_.pending;
    char line[64];
    // With 5 pending and site 0x1A2 the line reads "Runtime error 005 at 0000:01A2.".
    std::snprintf(line, sizeof line, "Runtime error %03d at 0000:%04X.", code, unsigned{site});
    // The runtime's own message does not go through the I/O error check.
    TextScreen& screen = platform_.vga().text;
    screen.write(line);
    screen.new_line();
    // The English line names the file and the reason as far as they were recorded.
    platform_.report(io_.english_line());
    throw ProgramExit{code};
}

}  // namespace tk
