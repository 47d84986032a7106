#pragma once
// The checks a module file must pass before the player is given it: the format the file
// was found for, and a file long enough for everything its header promises. The player
// itself would take a short file silently and play silence where data is missing.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace tk {

enum class ModulePlayer;

// Where the parts of a ProTracker-style MOD lie.
inline constexpr std::size_t kModSongLengthAt = 950;
inline constexpr std::size_t kModRestartAt = 951;
inline constexpr std::size_t kModOrdersAt = 952;
inline constexpr std::size_t kModSignatureAt = 1080;
inline constexpr std::size_t kModPatternsAt = 1084;

inline constexpr const char* kErrorNoFile = "File does not exist";
inline constexpr const char* kErrorInvalid = "Invalid module file";
inline constexpr const char* kErrorShort = "Unexpected end of file";
inline constexpr const char* kErrorMemory = "Out of conventional memory";

// Nothing when the bytes look like a whole module for that player, else the error text.
std::optional<std::string> check_module(std::span<const std::uint8_t> bytes, ModulePlayer player);

// Channels of a ProTracker-style MOD signature (the four bytes at 1080), 0 when the
// signature is not one.
int mod_signature_channels(std::span<const std::uint8_t, 4> signature);

}  // namespace tk
