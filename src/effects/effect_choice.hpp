#pragma once

#include <string_view>

#include "effects/effect.hpp"
#include "effects/wave_tables.hpp"

namespace tk {

// The effect for a picture's name (code page 437, as the directory search gave it). A
// PLASMA name also rebuilds the wave tables for its parameter.
Effect choose_effect(std::string_view name, WaveTables& waves);

}  // namespace tk
