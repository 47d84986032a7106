#pragma once
// Reading a module file for a player: the checks, then the module ready to play for ever.

#include <memory>
#include <string>
#include <variant>
#include <vector>

#include "dos/files.hpp"
#include "music/music.hpp"

namespace openmpt {
class module;
}

namespace tk {

using LoadedModule = std::variant<std::unique_ptr<openmpt::module>, std::string>;

// The module, or the error text the player reports.
LoadedModule load_module(const std::filesystem::path& path, ModulePlayer player);
// The same for the file's bytes (changed on the way: see the restart byte).
LoadedModule load_module(std::vector<std::uint8_t> bytes, ModulePlayer player);

}  // namespace tk
