#pragma once
// The two tables of small integers that drive the plasma warp.

#include <array>
#include <cstdint>

namespace tk {

inline constexpr int kWaveEntries = 1001;

// wave_a and wave_b lie one after the other, wave_a first, as one run of 2002 entries.
struct WaveTables {
    std::array<std::int16_t, 2 * kWaveEntries> run{};

    std::int16_t* wave_a() { return run.data(); }
    std::int16_t* wave_b() { return run.data() + kWaveEntries; }
    const std::int16_t* wave_a() const { return run.data(); }
    const std::int16_t* wave_b() const { return run.data() + kWaveEntries; }
};

// The start-up shape.
void build_wave_tables(WaveTables& tables);
// The shape of a PLASMA picture with effect parameter p (0..7).
void rebuild_wave_tables(WaveTables& tables, std::uint8_t p);

}  // namespace tk
