#pragma once

#include <string>

namespace tk {

struct ShowState;

// Sets effect_kind and effect_param from a picture's name (code page 437, as the directory
// search gave it); a PLASMA name also rebuilds the wave tables.
void choose_effect(ShowState& s, std::string name);

}  // namespace tk
