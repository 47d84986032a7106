/*
 * Turns text into frame rates and show times, kept as exact fractions. parse_decimal reads digits
 * with at most one point as num/den, and both public parsers build on it; 128-bit products keep
 * the scaling by ticks from overflowing.
 */
#include "export/frame_rate.hpp"

#include <charconv>
#include <numeric>

namespace tk {

FrameRate vga_frame_rate() {
    const std::uint64_t g = std::gcd(kTicksPerSecond, kTicksPerRefresh);
    return {kTicksPerSecond / g, kTicksPerRefresh / g};
}

namespace {

// Digits with at most one decimal point, as a fraction.
std::optional<FrameRate> parse_decimal(std::string_view text) {
    std::uint64_t num = 0, den = 1;
    bool point = false, digits = false;
    for (char c : text) {
        if (c == '.' && !point) {
            point = true;
            continue;
        }
        if (c < '0' || c > '9') return std::nullopt;
        // The caps keep num below about 10^10 and den at most 10^7. A second point falls through
        // to the digit test and fails.
        if (num > 1'000'000'000 || (point && den > 1'000'000)) return std::nullopt;
        num = num * 10 + std::uint64_t(c - '0');
        // E.g. "59.94" gives 5994/100, "5." gives 5/1, and ".5" gives 5/10.
        if (point) den *= 10;
        digits = true;
    }
    if (!digits) return std::nullopt;
    return FrameRate{num, den};
}

}  // namespace

std::optional<Ticks> parse_seconds(std::string_view text) {
    auto value = parse_decimal(text);
    if (!value) return std::nullopt;
    const unsigned __int128 t =
        static_cast<unsigned __int128>(value->num) * kTicksPerSecond / value->den;
    if (t > static_cast<unsigned __int128>(366) * 24 * 3600 * kTicksPerSecond) return std::nullopt;
    return static_cast<Ticks>(t);
}

std::optional<FrameRate> parse_frame_rate(std::string_view text) {
    if (text == "vga" || text == "70.086") return vga_frame_rate();
    FrameRate rate;
    if (auto slash = text.find('/'); slash != std::string_view::npos) {
        auto num = parse_decimal(text.substr(0, slash));
        auto den = parse_decimal(text.substr(slash + 1));
        // Both sides of a fraction must be whole numbers, so "29.97/1" is refused.
        if (!num || !den || num->den != 1 || den->den != 1) return std::nullopt;
        rate = {num->num, den->num};
    } else {
        auto value = parse_decimal(text);
        if (!value) return std::nullopt;
        rate = *value;
    }
    if (rate.num == 0 || rate.den == 0 || rate.num > 1000 * rate.den) return std::nullopt;
    // Reduced form: "59.94" becomes 2997/50, and "60/2" becomes 30/1.
    const std::uint64_t g = std::gcd(rate.num, rate.den);
    return FrameRate{rate.num / g, rate.den / g};
}

}  // namespace tk
