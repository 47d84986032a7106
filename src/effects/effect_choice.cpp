#include "effects/effect_choice.hpp"

#include <cstdint>

#include "platform/word16.hpp"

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
        sum = wrap16(sum + static_cast<std::uint8_t>(name[i]));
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

Effect choose_effect(std::string_view name, WaveTables& waves) {
    const std::string_view prefix = name.substr(0, kPrefixLength);
    // The keyword rows sum from the keyword's last letter on.
    const std::uint16_t tail_sum = name_sum(name, kPrefixLength - 1);
    if (prefix == kPlasma) {
        const Effect plasma{EffectKind::plasma_warp, mod8(tail_sum)};
        rebuild_wave_tables(waves, plasma.param);
        return plasma;
    }
    if (prefix == kBlink) return {EffectKind::blink, mod8(tail_sum)};
    if (prefix == kNothing) return {EffectKind::plain_copy, 0};
    if (prefix == kSlide) return {EffectKind::palette_slide, mod8(tail_sum)};
    if (prefix == kWobble) return {EffectKind::wobble, mod5(tail_sum)};
    const std::uint8_t value = mod8(name_sum(name, 0));
    // 5, 6 and 7 name no effect: the picture is shown as it is, the parameter stays.
    return {value > 4 ? EffectKind::plain_copy : static_cast<EffectKind>(value), value};
}

}  // namespace tk
