#pragma once

#include <cstdint>
#include <functional>

namespace tk {

// Scan codes (set 1) that have a meaning of their own.
inline constexpr std::uint8_t kScanEscape = 0x01;
inline constexpr std::uint8_t kScanBackspace = 0x0E;
inline constexpr std::uint8_t kScanEnter = 0x1C;
inline constexpr std::uint8_t kScanBreakBit = 0x80;

// One key as line input sees it.
struct KeyPress {
    std::uint8_t scan_code = 0;  // set-1 make code
    std::uint8_t character = 0;  // the code page 437 character it types, 0 for none
};

// Receives every key event as the keyboard controller would deliver it: the set-1 make code
// on a press or an auto-repeat, make code | 80h on a release.
using ScanCodeHook = std::function<void(std::uint8_t scan_code)>;

}  // namespace tk
