#pragma once
// The 320x200 frame memory as 32-bit pixels (0xAARRGGBB) through the colour table. The text
// screen is drawn by rasterise_text (platform/text_raster.hpp). No SDL here.

#include <cstdint>

#include "platform/vga.hpp"

namespace tk {

void graphics_pixels(const Vga& vga, std::uint32_t* out);

}  // namespace tk
