// Any bytes written to the console: the cursor stays on the screen, and the screen's dump
// carries no raw control byte but those of its colour sequences.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "dos/console.hpp"
#include "platform/headless/headless_platform.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tk::HeadlessPlatform platform;
    tk::IoStatus io;
    tk::Console console(platform, io);
    std::size_t half = size / 2;
    if (size > 0) console.text_colour(data[0] & 0x0F);
    console.write(std::string_view(reinterpret_cast<const char*>(data), half));
    console.write_line(std::string_view(reinterpret_cast<const char*>(data) + half, size - half));
    const tk::TextScreen& t = platform.vga().text;
    if (t.cursor_row() < 0 || t.cursor_row() >= tk::kTextRows || t.cursor_column() < 0 ||
        t.cursor_column() >= tk::kTextColumns) {
        std::abort();
    }
    for (char c : t.to_utf8()) {
        if (static_cast<unsigned char>(c) < 0x20 && c != '\n') std::abort();
    }
    std::string ansi = t.to_ansi();
    for (std::size_t i = 0; i < ansi.size(); ++i) {
        auto c = static_cast<unsigned char>(ansi[i]);
        if (c == 0x1B && (i + 1 >= ansi.size() || ansi[i + 1] != '[')) std::abort();
        if (c < 0x20 && c != '\n' && c != 0x1B) std::abort();
    }
    return 0;
}
