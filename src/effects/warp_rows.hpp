#pragma once
// The per-pixel step of the plasma warp, one row at a time: pixel x of the row comes from
// picture position base + from_column[x] (16 bits), where 64000..65535 fold down by 64000.

#include <cstdint>

#include "platform/vga.hpp"

namespace tk {

inline constexpr int kWarpRowWidth = static_cast<int>(kScreenWidth);

// picture: a 64 KiB block; from_column: 320 entries; out: 320 pixels.
using RowWarp = void (*)(const std::uint8_t* picture, const std::uint16_t* from_column,
                         std::uint16_t base, std::uint8_t* out);

void warp_row_plain(const std::uint8_t* picture, const std::uint16_t* from_column,
                    std::uint16_t base, std::uint8_t* out);
// The same with the processor's gather loads; nothing where the processor has none.
RowWarp warp_row_gather();
// The fastest this processor runs.
RowWarp best_row_warp();

}  // namespace tk
