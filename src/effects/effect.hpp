#pragma once
// The effect a picture is shown with: chosen from its name once, then drawn frame by frame.

#include <cstdint>

namespace tk {

// The numbers are the kinds' own: they are what a timeline reports.
enum class EffectKind : std::uint8_t {
    plain_copy = 0,
    plasma_warp = 1,
    blink = 2,
    palette_slide = 3,
    wobble = 4,
};

struct Effect {
    EffectKind kind = EffectKind::plain_copy;
    std::uint8_t param = 0;  // 0..7

    bool operator==(const Effect&) const = default;
};

}  // namespace tk
