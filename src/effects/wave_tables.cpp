#include "effects/wave_tables.hpp"

#include <cmath>
#include <cstdint>

#include "effects/rounding.hpp"

namespace tk {
namespace {

// Extended precision, sine and cosine in radians, rounding to nearest with ties to even
// (the default rounding mode, which nothing in the system changes).
using Real = long double;

// The rounded value goes in with 32 bits; the table keeps the low 16.
std::int16_t low16(std::int32_t v) {
    return static_cast<std::int16_t>(static_cast<std::uint16_t>(static_cast<std::uint32_t>(v)));
}

}  // namespace

void build_wave_tables(WaveTables& tables) {
    std::int16_t* a = tables.wave_a();
    std::int16_t* b = tables.wave_b();
    for (int i = 0; i < kWaveEntries; ++i) {
        const Real r = i;
        const Real d = 18 + 2 * std::sin(r / 8);
        a[i] = low16(round_to_int32(19 * std::sin(r / d)) + 20);
        const Real w = r + 60 * std::sin(r / 37);
        b[i] = low16(round_to_int32(19 * std::cos(w / 19)) + 20);
    }
}

void rebuild_wave_tables(WaveTables& tables, std::uint8_t p) {
    std::int16_t* a = tables.wave_a();
    std::int16_t* b = tables.wave_b();
    const std::int32_t o = 8 * std::int32_t{p};
    // Formed as signed integers first; for p in 0..7 none of them is 0.
    const std::int32_t inner = 9 - std::int32_t{p};
    const std::int32_t base = 18 - std::int32_t{p};
    const std::int32_t slow = 37 - 2 * std::int32_t{p};
    const std::int32_t period = 19 - std::int32_t{p};
    for (int j = 0; j < kWaveEntries; ++j) {
        const Real r = j;
        const Real d = base + 2 * std::sin(r / inner);
        a[j] = low16(o + round_to_int32(o * std::sin(r / d)));
        const Real w = r + 60 * std::sin(r / slow);
        b[j] = low16(o + round_to_int32(o * std::cos(w / period)));
    }
}

}  // namespace tk
