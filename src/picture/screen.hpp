#pragma once
// The screen, the off-screen buffers and the palette: the eight primitives every picture
// and effect goes through.

#include <cstdint>

namespace tk {

struct ShowState;

void set_graphics_mode(ShowState& s);
void set_text_mode(ShowState& s);
// Colour table 0..255 from the palette, read through palette_ref.
void write_palette(ShowState& s);
void white_palette(ShowState& s);
void set_colour(ShowState& s, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                std::uint8_t blue);
// The 64000 bytes of a picture area.
void clear_buffer(std::uint8_t* buffer);
void copy_buffer(const std::uint8_t* source, std::uint8_t* destination);
void wait_retrace(ShowState& s);

}  // namespace tk
