// Any bytes as a file name: the conversion to code page 437 and back never fails, and what
// comes back to a terminal has no raw control byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/cp437.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::string name = tk::cp437::from_utf8(bytes);
    if (name.size() > size) std::abort();
    for (char& c : name) c = static_cast<char>(tk::cp437::to_upper(static_cast<std::uint8_t>(c)));
    std::string shown = tk::cp437::to_utf8(name);
    for (char c : shown) {
        if (static_cast<unsigned char>(c) < 0x20) std::abort();
    }
    // Text made of glyphs reads back as the same codes (00h shows blank, as a space).
    for (char& c : name) {
        if (c == '\0') c = ' ';
    }
    if (tk::cp437::from_utf8(shown) != name) std::abort();
    return 0;
}
