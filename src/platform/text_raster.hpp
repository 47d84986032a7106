#pragma once
// The 80x25 text screen as the VGA draws it on the monitor: 9x16 cells of the code page
// 437 font, 720x400 pixels. Shared by every backend that shows or records text mode.

#include <cstdint>

#include "platform/text_screen.hpp"

namespace tk {

inline constexpr int kTextCellWidth = 9;
inline constexpr int kTextCellHeight = 16;
inline constexpr int kTextRasterWidth = kTextColumns * kTextCellWidth;  // 720
inline constexpr int kTextRasterHeight = kTextRows * kTextCellHeight;   // 400

// The code page 437 font: 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost pixel.
extern const std::uint8_t kVgaFont8x16[256 * 16];

// The VGA's cursor blinks: on for 16 refreshes, off for 16.
inline constexpr bool text_cursor_on(std::uint64_t refresh) {
    return (refresh / 16) % 2 == 0;
}

// 720x400 text colour numbers (0..15, see kTextColours). The cursor is an underline on scan
// lines 13 and 14 in the foreground colour of its cell.
void rasterise_text(const TextScreen& text, bool cursor_visible, std::uint8_t* colours_720x400);

// The same as 32-bit pixels 0xFFRRGGBB.
void rasterise_text(const TextScreen& text, bool cursor_visible, std::uint32_t* argb_720x400);

// The text colours as 0xFFRRGGBB.
std::uint32_t text_colour_argb(int colour);

}  // namespace tk
