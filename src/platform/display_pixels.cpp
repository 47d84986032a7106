/*
 * Builds a 256-entry ARGB lookup from the colour-table triples once, then maps each of the 64000
 * frame bytes through it.
 */
#include "platform/display_pixels.hpp"

#include <array>

namespace tk {

void graphics_pixels(const Vga& vga, std::uint32_t* out) {
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        colours[i] = argb_from_dac(vga.dac[i * 3], vga.dac[i * 3 + 1], vga.dac[i * 3 + 2]);
    }
    for (std::size_t i = 0; i < kPictureArea; ++i) out[i] = colours[vga.frame[i]];
}

}  // namespace tk
