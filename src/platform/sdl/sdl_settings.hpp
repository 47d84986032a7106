#pragma once
// What the user chose for the window and the sound: from the environment, and from the
// command line, which overrides it.

#include "platform/scale_mode.hpp"

namespace tk {

struct SdlSettings {
    bool fullscreen = false;             // TUIKEKONE_FULLSCREEN=1
    bool sound = true;                   // TUIKEKONE_AUDIO=none turns it off
    ScaleMode scale = ScaleMode::sharp;  // TUIKEKONE_SCALE=sharp|nearest|integer
};

SdlSettings sdl_settings_from_environment();

}  // namespace tk
