#pragma once
// How a 320x200 or 720x400 VGA image is enlarged to a 4:3 area of another size.
//   sharp    every source pixel covers the same area; only the boundary between two source
//            pixels blends their colours (at most one output pixel wide)
//   nearest  each output pixel takes the nearest source pixel (rows and columns of uneven
//            thickness when the factor is not whole)
//   integer  the largest whole factor that fits, centred, pixel for pixel

#include <optional>
#include <string_view>

namespace tk {

enum class ScaleMode { sharp, nearest, integer };

// "sharp", "nearest" or "integer"; anything else is no mode.
std::optional<ScaleMode> parse_scale_mode(std::string_view name);
std::string_view scale_mode_name(ScaleMode mode);

}  // namespace tk
