#include "effects/effect_choice.hpp"

#include <cstdint>
#include <string_view>

#include "effects/wave_tables.hpp"
#include "show/state.hpp"

namespace tk {
namespace {

// The keywords as code page 437 bytes: "MITÄÄN" and "PYÖRII" hold 8Eh and 99h.
constexpr std::string_view kPlasma = "PLASMA";
constexpr std::string_view kBlink = "VILKKU";
constexpr std::string_view kNothing = "MIT\x8E\x8EN";
constexpr std::string_view kSlide = "LIUKUU";
constexpr std::string_view kWobble = "PY\x99RII";

constexpr std::size_t kPrefixLength = 6;

// Unsigned 16-bit sum of the character codes from position `from` (0-based) to the end.
std::uint16_t name_sum(std::string_view name, std::size_t from) {
    std::uint16_t sum = 0;
    for (std::size_t i = from; i < name.size(); ++i) {
        sum = static_cast<std::uint16_t>(sum + static_cast<std::uint8_t>(name[i]));
    }
    return sum;
}

std::uint8_t mod8(std::uint16_t x) {
    return static_cast<std::uint8_t>(x % 8u);
}
std::uint8_t mod5(std::uint16_t x) {
    return static_cast<std::uint8_t>(x % 5u);
}

}  // namespace

void choose_effect(ShowState& s, std::string name) {
    const std::string_view prefix = std::string_view(name).substr(0, kPrefixLength);
    // The keyword rows sum from the keyword's last letter on.
    const std::uint16_t tail_sum = name_sum(name, kPrefixLength - 1);
    if (prefix == kPlasma) {
        s.effect_kind = 1;
        s.effect_param = mod8(tail_sum);
        rebuild_wave_tables(s.waves, s.effect_param);
    } else if (prefix == kBlink) {
        s.effect_kind = 2;
        s.effect_param = mod8(tail_sum);
    } else if (prefix == kNothing) {
        s.effect_kind = 0;
        s.effect_param = 0;
    } else if (prefix == kSlide) {
        s.effect_kind = 3;
        s.effect_param = mod8(tail_sum);
    } else if (prefix == kWobble) {
        s.effect_kind = 4;
        s.effect_param = mod5(tail_sum);
    } else {
        const std::uint8_t value = mod8(name_sum(name, 0));
        s.effect_param = value;
        // 5, 6 and 7 name no effect: the picture is shown as it is, the parameter stays.
        s.effect_kind = value > 4 ? 0 : value;
    }
}

}  // namespace tk
