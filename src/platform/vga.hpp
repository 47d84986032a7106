#pragma once
// What the show writes to the display: the mode, the 320x200 frame memory, the colour table
// and the text screen. The platform presents this state at every retrace; nothing else of
// the display exists for the show.

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/text_screen.hpp"

namespace tk {

inline constexpr std::size_t kScreenWidth = 320;
inline constexpr std::size_t kScreenHeight = 200;
inline constexpr std::size_t kPictureArea = kScreenWidth * kScreenHeight;  // 64000
inline constexpr std::size_t kBlockSize = 65536;
inline constexpr std::size_t kPaletteBytes = 768;

enum class VideoMode : std::uint8_t { text = 0x03, graphics = 0x13 };

using ColourTable = std::array<std::uint8_t, kPaletteBytes>;

struct Vga {
    VideoMode mode = VideoMode::text;
    // Frame memory of mode 13h. The show writes the first 64000 bytes; the block is 64 KiB
    // as the segment is, so no 16-bit position leaves it.
    std::array<std::uint8_t, kBlockSize> frame{};
    // The colour table as written; a component takes effect by its low six bits.
    ColourTable dac{};
    TextScreen text;
};

// The colour table the video BIOS sets with mode 13h.
ColourTable bios_default_colours();

// 6-bit colour-table component (low six bits of c) to 8 bits.
inline constexpr std::uint8_t dac_to_8bit(std::uint8_t c) {
    return static_cast<std::uint8_t>(((c & 0x3F) * 255 + 31) / 63);
}

// A colour of the table (6-bit red, green, blue) as a 32-bit pixel 0xFFRRGGBB.
inline constexpr std::uint32_t argb_from_dac(std::uint8_t red, std::uint8_t green,
                                             std::uint8_t blue) {
    return 0xFF000000u | std::uint32_t{dac_to_8bit(red)} << 16 |
           std::uint32_t{dac_to_8bit(green)} << 8 | std::uint32_t{dac_to_8bit(blue)};
}

// The 16 text colours as 6-bit red, green, blue.
extern const std::array<std::array<std::uint8_t, 3>, 16> kTextColours;

}  // namespace tk
