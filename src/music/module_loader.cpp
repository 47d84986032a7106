#include "music/module_loader.hpp"

#include <fstream>
#include <iterator>
#include <libopenmpt/libopenmpt.hpp>
#include <sstream>
#include <vector>

#include "music/module_check.hpp"

namespace tk {
namespace {

constexpr std::size_t kModRestartAt = 951;
// A restart byte of 7Fh (or beyond the song) sends the player back to entry 0 at the end.
constexpr std::uint8_t kRestartFromStart = 0x7F;

}  // namespace

std::variant<std::unique_ptr<openmpt::module>, std::string> load_module(
    const std::filesystem::path& path, ModulePlayer player) {
    std::ifstream file(path, std::ios::binary);
    std::error_code ec;
    if (!file || std::filesystem::is_directory(path, ec)) return std::string(kErrorNoFile);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(file)), {});
    if (file.bad()) return std::string(kErrorNoFile);

    if (auto error = check_module(bytes, player)) return *error;
    // The song goes on from its first entry after its last, whatever the file says.
    if (player == ModulePlayer::mod) bytes[kModRestartAt] = kRestartFromStart;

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
