#pragma once
// The system's integers are 16-bit words: where a sum or a position is meant to wrap at
// 65536, it goes through these, never through a narrowing left to chance.

#include <cstdint>

namespace tk {

// v modulo 65536.
inline constexpr std::uint16_t wrap16(std::int64_t v) {
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(v));
}

// v modulo 65536, read as a signed 16-bit value.
inline constexpr std::int16_t as_signed16(std::int64_t v) {
    return static_cast<std::int16_t>(wrap16(v));
}

}  // namespace tk
