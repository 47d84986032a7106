#pragma once
// The program's name and version: the window's title, the version line of the show's
// messages and of the description file, and what --version prints.

namespace tk {

inline constexpr const char* kProgramName = "tuikekone";
inline constexpr const char* kVersionLine = "TUIKEKONE 1.72";

}  // namespace tk
