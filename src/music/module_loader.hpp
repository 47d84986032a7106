#pragma once
// Reading a module file for a player: the checks, then the module ready to play for ever.

#include <memory>
#include <string>
#include <variant>

#include "music/music.hpp"
#include "platform/files.hpp"

namespace openmpt {
class module;
}

namespace tk {

// The module, or the error text the player would report.
std::variant<std::unique_ptr<openmpt::module>, std::string> load_module(
    const std::filesystem::path& path, ModulePlayer player);

}  // namespace tk
