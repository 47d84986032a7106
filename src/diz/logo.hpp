#pragma once
// The system's logo at the head of every description file it writes.

#include <array>
#include <cstddef>
#include <string>

namespace tk {

inline constexpr std::size_t kLogoLines = 7;

// Seven lines of 38 code page 437 characters, trailing spaces included: a starry sky over
// the system's name in a box whose sides the description file's last two lines close.
const std::array<std::string, kLogoLines>& logo_lines();

}  // namespace tk
