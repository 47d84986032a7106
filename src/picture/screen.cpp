#include "picture/screen.hpp"

#include <cstring>

#include "show/state.hpp"

namespace tk {

void set_graphics_mode(ShowState& s) {
    s.platform.set_mode(VideoMode::graphics);
}

void set_text_mode(ShowState& s) {
    s.platform.set_mode(VideoMode::text);
}

void write_palette(ShowState& s) {
    // Sent as stored: a component above 63 shows by its low six bits.
    s.platform.vga().dac = *s.palette_ref;
}

void white_palette(ShowState& s) {
    s.platform.vga().dac.fill(63);
}

void set_colour(ShowState& s, std::uint8_t index, std::uint8_t red, std::uint8_t green,
                std::uint8_t blue) {
    ColourTable& dac = s.platform.vga().dac;
    dac[index * 3u] = red;
    dac[index * 3u + 1] = green;
    dac[index * 3u + 2] = blue;
}

void clear_buffer(std::uint8_t* buffer) {
    std::memset(buffer, 0, kPictureArea);
}

void copy_buffer(const std::uint8_t* source, std::uint8_t* destination) {
    std::memcpy(destination, source, kPictureArea);
}

void wait_retrace(ShowState& s) {
    s.platform.wait_retrace();
}

}  // namespace tk
