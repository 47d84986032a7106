#pragma once
// Output frames on the show's clock. Frame n of a rate num/den frames a second stands at
// show time n * den / num and shows what the display showed at that instant: the latest
// refresh at or before it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/clock.hpp"

namespace tk {

struct FrameRate {
    std::uint64_t num = 0;  // frames ...
    std::uint64_t den = 1;  // ... per this many seconds

    // Frames n >= 0 whose instant lies before show time t.
    std::uint64_t frames_before(Ticks t) const {
        const unsigned __int128 scaled = static_cast<unsigned __int128>(t) * num;
        const unsigned __int128 per_frame = static_cast<unsigned __int128>(den) * kTicksPerSecond;
        return static_cast<std::uint64_t>((scaled + per_frame - 1) / per_frame);
    }
    bool operator==(const FrameRate&) const = default;
};

// The display's own rate, 25175000 / 359200 (70.086... Hz): one frame per refresh.
FrameRate vga_frame_rate();

// "70.086" (or "vga") for the display's own rate, else a positive decimal number ("60",
// "59.94") or a fraction ("30000/1001") of at most 1000 frames a second.
std::optional<FrameRate> parse_frame_rate(std::string_view text);

// Show time from a non-negative decimal number of seconds ("90", "2.5"), rounded down to a
// tick; nothing for other text or more than a year.
std::optional<Ticks> parse_seconds(std::string_view text);

}  // namespace tk
