/*
 * Translates between code page 437 bytes and Unicode through one 256-entry glyph table, with a
 * reverse map built on first use for the other direction. UTF-8 text is decoded by hand, checked
 * for truncation, bad continuation bytes, overlong forms and surrogates, and each character is
 * then looked up in that map.
 */
#include "platform/cp437.hpp"

#include <array>
#include <unordered_map>

namespace tk::cp437 {
namespace {

// The glyph of every code as the VGA's character generator draws it.
constexpr std::array<char32_t, 256> kGlyphs = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25D8, 0x25CB, 0x25D9, 0x2642,
    0x2640, 0x266A, 0x266B, 0x263C, 0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC, 0x0020, '!',    '"',    '#',
    '$',    '%',    '&',    '\'',   '(',    ')',    '*',    '+',    ',',    '-',    '.',    '/',
    '0',    '1',    '2',    '3',    '4',    '5',    '6',    '7',    '8',    '9',    ':',    ';',
    '<',    '=',    '>',    '?',    '@',    'A',    'B',    'C',    'D',    'E',    'F',    'G',
    'H',    'I',    'J',    'K',    'L',    'M',    'N',    'O',    'P',    'Q',    'R',    'S',
    'T',    'U',    'V',    'W',    'X',    'Y',    'Z',    '[',    '\\',   ']',    '^',    '_',
    '`',    'a',    'b',    'c',    'd',    'e',    'f',    'g',    'h',    'i',    'j',    'k',
    'l',    'm',    'n',    'o',    'p',    'q',    'r',    's',    't',    'u',    'v',    'w',
    'x',    'y',    'z',    '{',    '|',    '}',    '~',    0x2302, 0x00C7, 0x00FC, 0x00E9, 0x00E2,
    0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, 0x00FF, 0x00D6, 0x00DC, 0x00A2,
    0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, 0x2591, 0x2592, 0x2593, 0x2502,
    0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F, 0x255A, 0x2554, 0x2569, 0x2566,
    0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580, 0x03B1, 0x00DF, 0x0393, 0x03C0,
    0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248, 0x00B0, 0x2219, 0x00B7, 0x221A,
    0x207F, 0x00B2, 0x25A0, 0x00A0,
};

const std::unordered_map<char32_t, std::uint8_t>& reverse() {
    // Built once, on the first call, by a function-local static initialiser.
    static const auto table = [] {
        std::unordered_map<char32_t, std::uint8_t> m;
        // Counting down means the lowest code wins where a glyph repeats; the space at codes 0 and
        // 32 maps to 32, code 0 being skipped.
        for (int c = 255; c >= 1; --c) m[kGlyphs[c]] = static_cast<std::uint8_t>(c);
        // Then every code point below 0x80 maps to itself, so ASCII and control characters
        // round-trip; U+263A still gives 01h from the first pass.
        for (int c = 0; c < 0x80; ++c) m[static_cast<char32_t>(c)] = static_cast<std::uint8_t>(c);
        return m;
    }();
    return table;
}

void append_utf8(std::string& out, char32_t ch) {
    // Values from kGlyphs all lie below 0x10000, so one to three bytes suffice here.
    if (ch < 0x80) {
        out += static_cast<char>(ch);
    } else if (ch < 0x800) {
        out += static_cast<char>(0xC0 | (ch >> 6));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    } else {
        out += static_cast<char>(0xE0 | (ch >> 12));
        out += static_cast<char>(0x80 | ((ch >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (ch & 0x3F));
    }
}

}  // namespace

char32_t to_unicode(std::uint8_t code) {
    return kGlyphs[code];
}

bool from_unicode(char32_t ch, std::uint8_t& code) {
    const auto& table = reverse();
    auto it = table.find(ch);
    // Characters absent from the reverse map leave code untouched.
    if (it == table.end()) return false;
    code = it->second;
    return true;
}

std::uint8_t to_upper(std::uint8_t c) {
    if (c >= 'a' && c <= 'z') return static_cast<std::uint8_t>(c - 'a' + 'A');
    // Only these eight accented lower-case codes change; every other code outside a..z comes back
    // as given.
    switch (c) {
        case 0x81:
            return 0x9A;  // u-umlaut
        case 0x82:
            return 0x90;  // e-acute
        case 0x84:
            return 0x8E;  // a-umlaut
        case 0x86:
            return 0x8F;  // a-ring
        case 0x87:
            return 0x80;  // c-cedilla
        case 0x91:
            return 0x92;  // ae
        case 0x94:
            return 0x99;  // o-umlaut
        case 0xA4:
            return 0xA5;  // n-tilde
        default:
            return c;
    }
}

std::string to_utf8(std::string_view text) {
    std::string out;
    // A hint only: glyphs of three UTF-8 bytes may make the string grow past it.
    out.reserve(text.size() * 2);
    // Byte 0 comes out as a space, so converting back yields 20h rather than 00h.
    for (char c : text) append_utf8(out, kGlyphs[static_cast<std::uint8_t>(c)]);
    return out;
}

std::string from_utf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        auto b = static_cast<std::uint8_t>(text[i]);
        char32_t ch = 0;
        std::size_t len = 0;
        if (b < 0x80) {
            ch = b;
            len = 1;
        } else if ((b & 0xE0) == 0xC0) {
            ch = b & 0x1F;
            len = 2;
        } else if ((b & 0xF0) == 0xE0) {
            ch = b & 0x0F;
            len = 3;
        } else if ((b & 0xF8) == 0xF0) {
            ch = b & 0x07;
            len = 4;
        }
        // Continuation bytes and F8h to FFh give len 0; a sequence running past the end is invalid
        // too.
        bool valid = len != 0 && i + len <= text.size();
        for (std::size_t k = 1; valid && k < len; ++k) {
            auto cont = static_cast<std::uint8_t>(text[i + k]);
            if ((cont & 0xC0) != 0x80) valid = false;
            ch = (ch << 6) | (cont & 0x3F);
        }
        // Overlong forms and surrogates are not valid UTF-8 either.
        if (valid &&
            ((len == 2 && ch < 0x80) || (len == 3 && ch < 0x800) ||
             (len == 4 && (ch < 0x10000 || ch > 0x10FFFF)) || (ch >= 0xD800 && ch <= 0xDFFF))) {
            valid = false;
        }
        // An invalid sequence consumes just its first byte, so the rest is read again: C3h
        // followed by 'A' gives "_A".
        if (!valid) {
            out += '_';
            ++i;
            continue;
        }
        std::uint8_t code = 0;
        // A valid character spends len bytes but yields one byte: C3h A9h decodes to U+00E9 and
        // becomes that glyph's code.
        out += from_unicode(ch, code) ? static_cast<char>(code) : '_';
        i += len;
    }
    return out;
}

}  // namespace tk::cp437
