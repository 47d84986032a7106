/*
 * Turns a TextScreen into the 720x400 VGA picture. The byte version writes one colour number per
 * pixel from the font and each cell's attribute, then draws the cursor over it. The 32-bit version
 * runs the byte version into a per-thread buffer and maps its numbers through the 16 text colours.
 */
#include "platform/text_raster.hpp"

#include <algorithm>
#include <array>

#include "platform/vga.hpp"

namespace tk {
namespace {

constexpr int kCursorTop = 13;
constexpr int kCursorBottom = 14;

// Line-graphics characters continue into the ninth column so that boxes join up.
constexpr bool repeats_eighth_column(std::uint8_t code) {
    return code >= 0xC0 && code <= 0xDF;
}

}  // namespace

void rasterise_text(const TextScreen& text, bool cursor_visible, std::uint8_t* out) {
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = text.cell(row, column);
            // The low nibble is the foreground and the whole high nibble the background.
            const std::uint8_t fg = cell.attribute & 0x0F;
            const std::uint8_t bg = cell.attribute >> 4;
            const std::uint8_t* glyph = &kVgaFont8x16[cell.character * kTextCellHeight];
            const bool ninth = repeats_eighth_column(cell.character);
            // Example: row 2, column 3 starts at 2*16*720 + 3*9 = 23067.
            std::uint8_t* cell_out =
                out + row * kTextCellHeight * kTextRasterWidth + column * kTextCellWidth;
            for (int y = 0; y < kTextCellHeight; ++y) {
                const std::uint8_t bits = glyph[y];
                std::uint8_t* line = cell_out + y * kTextRasterWidth;
                for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
                // The ninth column copies bit 0 only for 0xC0..0xDF; for every other glyph it is
                // background.
                line[8] = (ninth && (bits & 0x01)) ? fg : bg;
            }
        }
    }
    if (!cursor_visible) return;
    // A cursor position out of range is drawn in the nearest edge cell.
    const int row = std::clamp(text.cursor_row(), 0, kTextRows - 1);
    const int column = std::clamp(text.cursor_column(), 0, kTextColumns - 1);
    const std::uint8_t fg = text.cell(row, column).attribute & 0x0F;
    for (int y = kCursorTop; y <= kCursorBottom; ++y) {
        std::uint8_t* line =
            out + (row * kTextCellHeight + y) * kTextRasterWidth + column * kTextCellWidth;
        std::fill(line, line + kTextCellWidth, fg);
    }
}

std::uint32_t text_colour_argb(int colour) {
    const auto& c = kTextColours[static_cast<std::size_t>(colour & 0x0F)];
    return argb_from_dac(c[0], c[1], c[2]);
}

void rasterise_text(const TextScreen& text, bool cursor_visible, std::uint32_t* out) {
    // 720*400 bytes, thread_local so calls on different threads do not share it.
    static thread_local std::array<std::uint8_t, kTextRasterWidth * kTextRasterHeight> colours;
    rasterise_text(text, cursor_visible, colours.data());
    std::array<std::uint32_t, 16> argb;
    // The 16 colours are converted once per call, not once per pixel.
    for (int i = 0; i < 16; ++i) argb[i] = text_colour_argb(i);
    for (std::size_t i = 0; i < colours.size(); ++i) out[i] = argb[colours[i]];
}

}  // namespace tk
