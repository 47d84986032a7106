#pragma once

#include <filesystem>

#include "platform/platform.hpp"
#include "show/state.hpp"

namespace tk {

// Runs the whole show in `directory` on `platform` and returns its exit code.
int run_show(Platform& platform, const std::filesystem::path& directory,
             const ShowOptions& options = {});
// The same on a directory with a listing order of its own (a demo unpacked from an archive).
int run_show(Platform& platform, const Directory& directory, const ShowOptions& options = {});
// The same on a state the caller made (a test looks at it afterwards).
int run_show(ShowState& state);

}  // namespace tk
