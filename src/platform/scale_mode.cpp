/*
 * Converts between the scale mode names and ScaleMode values; each named mode maps to its own name
 * and back.
 */
#include "platform/scale_mode.hpp"

namespace tk {

std::optional<ScaleMode> parse_scale_mode(std::string_view name) {
    if (name == "sharp") return ScaleMode::sharp;
    if (name == "nearest") return ScaleMode::nearest;
    if (name == "integer") return ScaleMode::integer;
    return std::nullopt;
}

std::string_view scale_mode_name(ScaleMode mode) {
    switch (mode) {
        case ScaleMode::sharp:
            return "sharp";
        case ScaleMode::nearest:
            return "nearest";
        case ScaleMode::integer:
            return "integer";
    }
    // Only a value outside the three enumerators gets here; it is named sharp.
    return "sharp";
}

}  // namespace tk
