#pragma once
// What the VGA puts on the monitor, as 32-bit pixels (0xAARRGGBB): the 320x200 frame memory
// through the colour table, or the 80x25 text screen in 9x16 cells. No SDL here.

#include <cstdint>

#include "platform/text_screen.hpp"
#include "platform/vga.hpp"

namespace tk {

inline constexpr int kGlyphWidth = 9;
inline constexpr int kGlyphHeight = 16;
inline constexpr int kTextPixelWidth = kTextColumns * kGlyphWidth;  // 720
inline constexpr int kTextPixelHeight = kTextRows * kGlyphHeight;   // 400

// The code page 437 font: 256 glyphs of 16 rows, one byte a row, bit 7 the leftmost pixel.
extern const std::uint8_t kVgaFont8x16[256 * 16];

// 320x200 pixels.
void graphics_pixels(const Vga& vga, std::uint32_t* out);

// 720x400 pixels. The cursor is an underline in the foreground colour of its cell.
void text_pixels(const TextScreen& text, bool cursor_on, std::uint32_t* out);

// The cursor blinks on and off every 16 refreshes, as the VGA's does.
inline constexpr bool cursor_phase_on(std::uint64_t refresh) {
    return (refresh / 16) % 2 == 0;
}

struct PixelRect {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const PixelRect&) const = default;
};

// The largest 4:3 area centred in a w x h output; the rest is black border.
PixelRect letterbox_4_3(int w, int h);

}  // namespace tk
