#include "picture/loader.hpp"

#include "dos/text_file.hpp"
#include "platform/word16.hpp"

namespace tk {
namespace {

constexpr std::uint8_t kPcxMark = 0x0A;
constexpr int kPcxHeader = 128;
constexpr std::uint8_t kRunCode = 0xC0;
constexpr std::uint8_t kRunLength = 0x3F;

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
                    p = wrap16(p + 1);
                }
                n = wrap16(n + k);
            } else {
                buffer[p] = c;
                p = wrap16(p + 1);
                n = wrap16(n + 1);
            }
        }
    }
}

void load_pcx(TextFile& file, std::uint8_t* buffer, std::uint16_t width, std::uint16_t height,
              ColourTable& palette) {
    for (int i = 1; i < kPcxHeader; ++i) file.read_char();
    decode_pcx_rows(file, buffer, width, height);
    file.read_char();  // the separator, 0Ch in a standard file, whatever it holds
    // 8-bit components to the colour table's six bits.
    for (std::uint8_t& c : palette) c = static_cast<std::uint8_t>(file.read_char() >> 2);
}

// The byte that told the variant apart is not a pixel; the colours are taken as stored.
void load_raw(TextFile& file, std::uint8_t* buffer, ColourTable& palette) {
    for (std::size_t i = 0; i < kPictureArea; ++i) buffer[i] = file.read_char();
    for (std::uint8_t& c : palette) c = file.read_char();
}

}  // namespace

void load_picture(IoStatus& io, const std::filesystem::path& path, std::uint8_t* buffer,
                  std::uint16_t width, std::uint16_t height, ColourTable& palette) {
    // A file that cannot be opened leaves its error pending; every read then yields 1Ah,
    // so it loads as an empty file would, and closing the file that never opened leaves 103.
    TextFile file(io);
    file.open_read(path);
    if (file.read_char() == kPcxMark) {
        load_pcx(file, buffer, width, height, palette);
    } else {
        load_raw(file, buffer, palette);
    }
    file.close();
}

}  // namespace tk
