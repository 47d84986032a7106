#pragma once
// Physical keys as the PC keyboard controller names them: SDL scan codes (USB usages, the
// same whatever the layout) to scan code set 1.

#include <SDL_scancode.h>

#include <cstdint>

namespace tk {

struct Set1Key {
    std::uint8_t code = 0;  // make code; 0 for a key the PC keyboard does not have
    bool extended = false;  // sent after an E0h prefix byte
};

inline constexpr std::uint8_t kScanExtendedPrefix = 0xE0;

Set1Key set1_key(SDL_Scancode key);

// Shift, Ctrl, Alt, the Windows keys and the lock keys: they type nothing by themselves.
bool is_modifier_key(SDL_Scancode key);

}  // namespace tk
