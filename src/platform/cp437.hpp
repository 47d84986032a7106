#pragma once
// Code page 437: the character set of every text the system shows, reads and writes.

#include <cstdint>
#include <string>
#include <string_view>

namespace tk::cp437 {

// The Unicode character of a code's glyph as the VGA shows it (control codes included:
// 01h is U+263A, 1Bh U+2190, 00h a space).
char32_t to_unicode(std::uint8_t code);
// The code of a Unicode character, or nothing.
bool from_unicode(char32_t ch, std::uint8_t& code);
// Upper case as DOS gives it to names: a..z and the accented letters with an upper-case
// form in the code page (a-umlaut 84h to 8Eh, o-umlaut 94h to 99h, ...).
std::uint8_t to_upper(std::uint8_t code);

// Bytes of code page 437 as UTF-8, every code shown as its glyph.
std::string to_utf8(std::string_view text);
// UTF-8 text to code page 437; a character without a code, or a byte that is not valid
// UTF-8, becomes '_'.
std::string from_utf8(std::string_view text);

// A C++ source literal helper: u8"..." text converted at run time, for the system's own
// messages written in UTF-8 in the sources.
inline std::string text(std::string_view utf8) {
    return from_utf8(utf8);
}

}  // namespace tk::cp437
