/*
 * Reads the window and sound settings from three environment variables; a variable that is unset
 * or not recognised leaves its default.
 */
#include "platform/sdl/sdl_settings.hpp"

#include <cstdlib>
#include <string_view>

namespace tk {

SdlSettings sdl_settings_from_environment() {
    SdlSettings settings;
    const char* fullscreen = std::getenv("TUIKEKONE_FULLSCREEN");
    settings.fullscreen = fullscreen != nullptr && std::string_view(fullscreen) == "1";
    const char* audio = std::getenv("TUIKEKONE_AUDIO");
    settings.sound = audio == nullptr || std::string_view(audio) != "none";
    const char* scale = std::getenv("TUIKEKONE_SCALE");
    if (scale != nullptr) {
        // A value that parse_scale_mode rejects keeps the default scale.
        if (const auto mode = parse_scale_mode(scale)) settings.scale = *mode;
    }
    return settings;
}

}  // namespace tk
