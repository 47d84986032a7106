#include "platform/display_pixels.hpp"

#include <array>

namespace tk {

void graphics_pixels(const Vga& vga, std::uint32_t* out) {
    std::array<std::uint32_t, 256> colours;
    for (int i = 0; i < 256; ++i) {
        colours[i] = 0xFF000000u | std::uint32_t(dac_to_8bit(vga.dac[i * 3])) << 16 |
                     std::uint32_t(dac_to_8bit(vga.dac[i * 3 + 1])) << 8 |
                     std::uint32_t(dac_to_8bit(vga.dac[i * 3 + 2]));
    }
    for (std::size_t i = 0; i < kPictureArea; ++i) out[i] = colours[vga.frame[i]];
}

}  // namespace tk
