#include "music/module_loader.hpp"

#include <cstring>
#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <vector>

#include "music/module_check.hpp"

namespace tk {
namespace {

constexpr std::size_t kS3mTempoAt = 50;

// A restart byte of 7Fh sends the player back to entry 0 at the end.
constexpr std::uint8_t kRestartFromStart = 0x7F;

// Plays every MOD by ProTracker's rules. Given "M.K.", libopenmpt takes a song without
// E or tempo commands for a NoiseTracker one and starts the pattern after a break at row 0
// whatever the break says; "M!K!" is the same format without that guess.
void as_protracker(std::vector<std::uint8_t>& bytes) {
    bytes[kModRestartAt] = kRestartFromStart;
    if (std::memcmp(bytes.data() + kModSignatureAt, "M.K.", 4) == 0) {
        std::memcpy(bytes.data() + kModSignatureAt, "M!K!", 4);
    }
}

// Scream Tracker 3 takes a header tempo of 32 or less as 125; libopenmpt keeps it.
void as_scream_tracker(std::vector<std::uint8_t>& bytes) {
    if (bytes[kS3mTempoAt] <= 32) bytes[kS3mTempoAt] = 125;
}

}  // namespace

LoadedModule load_module(const std::filesystem::path& path, ModulePlayer player) {
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec)) return std::string(kErrorNoFile);
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::string(kErrorNoFile);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    if (file.bad()) return std::string(kErrorNoFile);
    return load_module(std::move(bytes), player);
}

LoadedModule load_module(std::vector<std::uint8_t> bytes, ModulePlayer player) {
    if (auto error = check_module(bytes, player)) return *error;
    // The copy the player gets is changed where libopenmpt's reading of a file differs
    // from the original players'.
    if (player == ModulePlayer::mod) {
        as_protracker(bytes);
    } else {
        as_scream_tracker(bytes);
    }

    std::unique_ptr<openmpt::module> module;
    try {
        std::ostringstream log;  // the library's warnings are of no use to the show
        module = std::make_unique<openmpt::module>(bytes, log);
    } catch (const std::exception&) {
        return std::string(kErrorInvalid);
    }
    const std::string type = module->get_metadata("type");
    if (type != (player == ModulePlayer::mod ? "mod" : "s3m")) return std::string(kErrorInvalid);

    module->set_repeat_count(-1);  // backward jumps are followed for ever
    module->ctl_set_text("play.at_end", "continue");
    // Undithered output: the same bytes on every run and every machine.
    module->ctl_set_integer("dither", 0);
    return module;
}

}  // namespace tk
