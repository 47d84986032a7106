#pragma once
// Reading a module file for a player: the checks, then the module ready to play for ever.

#include <cstdint>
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

// Files larger than this are refused unread, as modules that do not fit in memory. The
// largest MOD is about 6 MiB (31 samples of 128 KiB, 256 patterns of 32 channels), the
// largest S3M Scream Tracker writes about 8 MiB (99 samples of 64000 bytes, 100 patterns);
// the bound leaves room for S3Ms of other trackers with longer samples, and stops a file
// of gigabytes before a buffer is taken for it.
inline constexpr std::uint64_t kMaxModuleBytes = std::uint64_t{64} << 20;

using LoadedModule = std::variant<std::unique_ptr<openmpt::module>, std::string>;

// The module, or the error text the player reports; an allocation that fails on the way is
// "Out of conventional memory".
LoadedModule load_module(const std::filesystem::path& path, ModulePlayer player);
// The same for the file's bytes (changed on the way: see the restart byte).
LoadedModule load_module(std::vector<std::uint8_t> bytes, ModulePlayer player);

}  // namespace tk
