#include "picture/loader.hpp"

#include "dos/text_file.hpp"
#include "show/state.hpp"

namespace tk {
namespace {

constexpr std::uint8_t kPcxMark = 0x0A;
constexpr int kPcxHeader = 128;
constexpr std::uint8_t kRunCode = 0xC0;
constexpr std::uint8_t kRunLength = 0x3F;
constexpr int kRawPixels = 64000;

// Rows of run-length codes; the write position is 16 bits and wraps within the 64 KiB
// block. A run is written in full even past the end of its row, and the next row goes on
// from where it ended.
void decode_pcx_rows(TextFile& file, std::uint8_t* buffer, std::uint16_t width,
                     std::uint16_t height) {
    std::uint16_t p = 0;
    for (std::uint16_t row = 0; row < height; ++row) {
        // Every code read moves the count on, except a run of length 0, which still takes
        // two bytes; past the end of the file a read yields a literal, so a row always ends.
        std::uint16_t n = 0;
        while (n < width) {
            const std::uint8_t c = file.read_char();
            if ((c & kRunCode) == kRunCode) {
                const std::uint8_t k = c & kRunLength;
                const std::uint8_t v = file.read_char();
                for (std::uint8_t i = 0; i < k; ++i) {
                    buffer[p] = v;
                    p = static_cast<std::uint16_t>(p + 1);
                }
                n = static_cast<std::uint16_t>(n + k);
            } else {
                buffer[p] = c;
                p = static_cast<std::uint16_t>(p + 1);
                n = static_cast<std::uint16_t>(n + 1);
            }
        }
    }
}

void load_pcx(TextFile& file, ShowState& s, std::uint8_t* buffer, std::uint16_t width,
              std::uint16_t height) {
    for (int i = 1; i < kPcxHeader; ++i) file.read_char();
    decode_pcx_rows(file, buffer, width, height);
    file.read_char();  // the separator, 0Ch in a standard file, whatever it holds
    // 8-bit components to the colour table's six bits.
    for (std::uint8_t& c : s.palette) c = static_cast<std::uint8_t>(file.read_char() >> 2);
}

// The byte that told the variant apart is not a pixel; the colours are taken as stored.
void load_raw(TextFile& file, ShowState& s, std::uint8_t* buffer) {
    for (int i = 0; i < kRawPixels; ++i) buffer[i] = file.read_char();
    for (std::uint8_t& c : s.palette) c = file.read_char();
}

}  // namespace

void load_picture(ShowState& s, const FoundFile& found, std::uint8_t* buffer, std::uint16_t width,
                  std::uint16_t height) {
    // A file that cannot be opened leaves its error pending; every read then yields 1Ah,
    // so it loads as an empty file would, and closing the file that never opened leaves 103.
    TextFile file(s.io);
    file.open_read(found.path);
    if (file.read_char() == kPcxMark) {
        load_pcx(file, s, buffer, width, height);
    } else {
        load_raw(file, s, buffer);
    }
    file.close();
}

}  // namespace tk
