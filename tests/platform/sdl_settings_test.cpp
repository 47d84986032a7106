/*
 * Checks that sdl_settings_from_environment takes its scale from TUIKEKONE_SCALE: sharp when unset
 * or unrecognised, otherwise the named mode.
 */
#include "platform/sdl/sdl_settings.hpp"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>

namespace tk {
namespace {

TEST(SdlSettings, ScalingModeFromTheEnvironmentSharpUnlessNamedOtherwise) {
    struct Case {
        const char* value;  // null: unset
        ScaleMode mode;
    } cases[] = {
        {nullptr, ScaleMode::sharp},     {"sharp", ScaleMode::sharp},
        {"nearest", ScaleMode::nearest}, {"integer", ScaleMode::integer},
        {"blurry", ScaleMode::sharp},
    };
    // The cases share the process environment, so each one sets or clears the variable before
    // reading it.
    for (const Case& c : cases) {
        if (c.value == nullptr) {
            unsetenv("TUIKEKONE_SCALE");
        } else {
            setenv("TUIKEKONE_SCALE", c.value, 1);
        }
        EXPECT_EQ(sdl_settings_from_environment().scale, c.mode)
            << (c.value == nullptr ? "unset" : c.value);
    }
    // Leaves the variable unset, so later tests in the process don't inherit the last case's
    // value.
    unsetenv("TUIKEKONE_SCALE");
}

}  // namespace
}  // namespace tk
