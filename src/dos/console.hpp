#pragma once
// The console of the text mode: coloured output by the console rules, line input, pauses,
// the guard that takes the I/O error stop, and Ctrl-Break.

#include <cstdint>
#include <string>
#include <string_view>

#include "dos/io_status.hpp"
#include "platform/platform.hpp"

namespace tk {

inline constexpr int kExitBreak = 255;

// The text colours the system's messages use.
inline constexpr std::uint8_t kLightGrey = 7;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kLightRed = 12;
inline constexpr std::size_t kLineInputMax = 126;

class Console {
  public:
    Console(Platform& platform, IoStatus& io) : platform_(platform), io_(io) {}

    void text_colour(std::uint8_t colour);
    // Output is dropped while an I/O error is pending. A break requested at the console
    // ends the program with exit code 255.
    void write(std::string_view cp437);
    void write_line(std::string_view cp437 = {});
    void clear();
    // The line editor: characters from 20h up, at most 126; Backspace, Esc, Enter.
    // Echoes in the current colour. Empty while an I/O error is pending.
    std::string read_line();
    void delay(std::uint32_t ms);

    // The guard after an operation: when an I/O error is pending, the I/O error stop:
    // "Runtime error NNN at SSSS:OOOO." and the error number as exit code.
    void check_io(std::uint16_t site);
    [[noreturn]] void io_error_stop(std::uint16_t site);

  private:
    void check_break();

    Platform& platform_;
    IoStatus& io_;
};

}  // namespace tk
