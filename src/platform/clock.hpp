#pragma once
// Time as the VGA counts it: in periods of its 25.175 MHz dot clock. A refresh in the
// 320x200 and 80x25 modes is 800 x 449 dots, which makes the 70.086 Hz of the display.

#include <cstdint>

namespace tk {

using Ticks = std::uint64_t;

inline constexpr Ticks kTicksPerSecond = 25'175'000;
inline constexpr Ticks kTicksPerRefresh = 800 * 449;
inline constexpr Ticks kTicksPerMs = kTicksPerSecond / 1000;
inline constexpr double kRefreshHz = double(kTicksPerSecond) / double(kTicksPerRefresh);

// The first refresh boundary strictly after t.
inline constexpr Ticks next_retrace_after(Ticks t) {
    return (t / kTicksPerRefresh + 1) * kTicksPerRefresh;
}

inline constexpr double ticks_to_seconds(Ticks t) {
    return double(t) / double(kTicksPerSecond);
}

}  // namespace tk
