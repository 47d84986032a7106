#pragma once
// The show in lock step on the headless backend, as tuikekone-render runs it: no real time,
// no sound device, the description file left alone.

#include <filesystem>
#include <string>

namespace tk::web {

// The timeline of the whole show of `demo_dir` as JSON, or "error: ..." with why there is
// none.
std::string headless_timeline(const std::filesystem::path& demo_dir);

}  // namespace tk::web
