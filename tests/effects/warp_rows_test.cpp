/*
 * Checks that every row-warp routine on offer gives the same picture byte for each output column.
 * These are the plain one, the one best_row_warp() picks and, where warp_row_gather() returns one,
 * the gather routine. The reference folds the 16-bit sum of base and from_column[x] back by 64000,
 * so positions 64000..65535 read from the start of the picture.
 */
#include "effects/warp_rows.hpp"

#include <gtest/gtest.h>

#include <array>
#include <random>
#include <vector>

namespace tk {
namespace {

// Every way of running a row gives the fold of base + from_column[x] at 64000, for every
// 16-bit position, the edges 63999, 64000 and 65535 included.
TEST(WarpRows, EveryVariantFoldsAndLooksUpAlike) {
    std::vector<std::uint8_t> picture(65536);
    for (std::size_t i = 0; i < picture.size(); ++i) {
        // Spreads byte values over the positions so that reading from a wrong position almost
        // surely shows up as a wrong byte.
        picture[i] = static_cast<std::uint8_t>((i * 2654435761u) >> 13);
    }
    std::vector<RowWarp> variants{warp_row_plain, best_row_warp()};
    if (warp_row_gather() != nullptr) variants.push_back(warp_row_gather());

    std::mt19937 random(1729);
    std::array<std::uint16_t, kWarpRowWidth> from_column;
    std::array<std::uint8_t, kWarpRowWidth> out;
    // A step of 61 walks base through the whole 16-bit range in 1075 runs.
    for (int base = 0; base < 65536; base += 61) {
        for (int x = 0; x < kWarpRowWidth; ++x) {
            // The first eight columns make base + from_column[x] equal 63996..64003 whatever base
            // is. Column 3 lands on 63999, and column 4 lands on 64000, which folds to 0; the
            // remaining columns are random.
            from_column[x] = static_cast<std::uint16_t>(x < 8 ? 63996 + x - base : random());
        }
        for (RowWarp warp : variants) {
            out.fill(0);
            warp(picture.data(), from_column.data(), static_cast<std::uint16_t>(base), out.data());
            for (int x = 0; x < kWarpRowWidth; ++x) {
                unsigned at = (base + from_column[x]) & 0xFFFF;
                if (at >= 64000) at -= 64000;
                ASSERT_EQ(out[x], picture[at]) << "base " << base << " x " << x;
            }
        }
    }
}

}  // namespace
}  // namespace tk
