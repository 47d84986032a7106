/*
 * Turns VGA state into 0xAARRGGBB pixels. Graphics mode looks each frame byte up in 256 colours
 * built from the colour table. Text mode draws each cell from the 8x16 font into a 9-pixel-wide
 * cell, with colours from its attribute, then paints the cursor underline over it.
 */
#include "platform/sdl/display_pixels.hpp"

#include <algorithm>
#include <array>

namespace tk {
namespace {

// Widens each 6-bit component through dac_to_8bit and sets the alpha byte to FFh.
constexpr std::uint32_t argb(std::uint8_t r6, std::uint8_t g6, std::uint8_t b6) {
    return 0xFF000000u | std::uint32_t(dac_to_8bit(r6)) << 16 |
           std::uint32_t(dac_to_8bit(g6)) << 8 | std::uint32_t(dac_to_8bit(b6));
}

// The cursor of mode 03h covers scan lines 13 and 14 of the cell.
constexpr int kCursorTop = 13;
constexpr int kCursorBottom = 14;

// Line-graphics characters continue into the ninth column so that boxes join up.
constexpr bool repeats_eighth_column(std::uint8_t code) {
    // Codes C0h to DFh; for all other codes the ninth column stays background.
    return code >= 0xC0 && code <= 0xDF;
}

}  // namespace

void graphics_pixels(const Vga& vga, std::uint32_t* out) {
    // Converting all 256 colours first leaves one table lookup per pixel.
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        colours[i] = argb(vga.dac[i * 3], vga.dac[i * 3 + 1], vga.dac[i * 3 + 2]);
    }
    for (std::size_t i = 0; i < kPictureArea; ++i) out[i] = colours[vga.frame[i]];
}

void text_pixels(const TextScreen& text, bool cursor_on, std::uint32_t* out) {
    std::array<std::uint32_t, 16> colours;
    for (int i = 0; i < 16; ++i) {
        colours[i] = argb(kTextColours[i][0], kTextColours[i][1], kTextColours[i][2]);
    }
    for (int row = 0; row < kTextRows; ++row) {
        for (int column = 0; column < kTextColumns; ++column) {
            const TextCell& cell = text.cell(row, column);
            const std::uint32_t fg = colours[cell.attribute & 0x0F];
            const std::uint32_t bg = colours[cell.attribute >> 4];
            // Each glyph takes 16 consecutive bytes, so character 41h starts at byte 1040.
            const std::uint8_t* glyph = &kVgaFont8x16[cell.character * kGlyphHeight];
            const bool ninth = repeats_eighth_column(cell.character);
            std::uint32_t* cell_out =
                out + row * kGlyphHeight * kTextPixelWidth + column * kGlyphWidth;
            for (int y = 0; y < kGlyphHeight; ++y) {
                const std::uint8_t bits = glyph[y];
                std::uint32_t* line = cell_out + y * kTextPixelWidth;
                for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) ? fg : bg;
                line[8] = (ninth && (bits & 0x01)) ? fg : bg;
            }
        }
    }
    // Clamping keeps an out-of-range cursor inside the buffer; it is drawn in the nearest edge
    // cell.
    const int row = std::clamp(text.cursor_row(), 0, kTextRows - 1);
    const int column = std::clamp(text.cursor_column(), 0, kTextColumns - 1);
    if (cursor_on) {
        const std::uint32_t fg = colours[text.cell(row, column).attribute & 0x0F];
        for (int y = kCursorTop; y <= kCursorBottom; ++y) {
            std::uint32_t* line =
                out + (row * kGlyphHeight + y) * kTextPixelWidth + column * kGlyphWidth;
            std::fill(line, line + kGlyphWidth, fg);
        }
    }
}

PixelRect letterbox_4_3(int w, int h) {
    // An empty or negative output gives an all-zero rectangle.
    if (w <= 0 || h <= 0) return {};
    // Width limited by the height, or height by the width: whichever fits.
    if (std::int64_t(w) * 3 >= std::int64_t(h) * 4) {
        const int area_w = int(std::int64_t(h) * 4 / 3);
        return {(w - area_w) / 2, 0, area_w, h};
    }
    const int area_h = int(std::int64_t(w) * 3 / 4);
    return {0, (h - area_h) / 2, w, area_h};
}

}  // namespace tk
