/*
 * Forwards each call to the platform, reaching colour table and frame memory through
 * platform.vga(), and moves picture-area bytes with memset and memcpy.
 */
#include "picture/screen.hpp"

#include <cstring>

namespace tk {

void set_graphics_mode(Platform& platform) {
    platform.set_mode(VideoMode::graphics);
}

void set_text_mode(Platform& platform) {
    platform.set_mode(VideoMode::text);
}

void write_palette(Platform& platform, const ColourTable& palette) {
    // Sent as stored: a component above 63 shows by its low six bits.
    platform.vga().dac = palette;
}

void white_palette(Platform& platform) {
    // Every component becomes 63, the top of the six-bit range.
    platform.vga().dac.fill(63);
}

void set_colour(Platform& platform, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                std::uint8_t blue) {
    ColourTable& dac = platform.vga().dac;
    // Each index owns three consecutive components, so index 255 writes 765 to 767.
    dac[index * 3u] = red;
    dac[index * 3u + 1] = green;
    dac[index * 3u + 2] = blue;
}

void wait_retrace(Platform& platform) {
    platform.wait_retrace();
}

std::uint8_t* screen(Platform& platform) {
    return platform.vga().frame.data();
}

void clear_buffer(std::uint8_t* buffer) {
    // Only the picture area is touched; a Block's bytes past 64000 keep their contents.
    std::memset(buffer, 0, kPictureArea);
}

void copy_buffer(const std::uint8_t* source, std::uint8_t* destination) {
    std::memcpy(destination, source, kPictureArea);
}

}  // namespace tk
