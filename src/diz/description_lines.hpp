#pragma once
// The text of the description file this version writes.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

inline constexpr std::size_t kDescriptionLines = 11;

// The 11 lines, code page 437, without line ends: the logo, the demo's name, the system's
// credit, and the two lines that close the logo's box.
std::vector<std::string> description_lines(std::string_view demo_name);

}  // namespace tk
