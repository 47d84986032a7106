#pragma once
// The screen, the off-screen buffers and the palette: the eight primitives every picture
// and effect goes through.

#include <array>
#include <cstdint>

#include "platform/platform.hpp"
#include "platform/vga.hpp"

namespace tk {

// An off-screen buffer: 64 KiB, so that every 16-bit position lies inside it. The first
// 64000 bytes, the picture area, hold a picture in the layout of the screen.
using Block = std::array<std::uint8_t, kBlockSize>;

void set_graphics_mode(Platform& platform);
void set_text_mode(Platform& platform);
// Colour table 0..255 from the palette, sent as stored.
void write_palette(Platform& platform, const ColourTable& palette);
void white_palette(Platform& platform);
void set_colour(Platform& platform, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                std::uint8_t blue);
void wait_retrace(Platform& platform);
// The display's frame memory, the screen as a buffer.
std::uint8_t* screen(Platform& platform);
// The 64000 bytes of a picture area.
void clear_buffer(std::uint8_t* buffer);
void copy_buffer(const std::uint8_t* source, std::uint8_t* destination);

}  // namespace tk
