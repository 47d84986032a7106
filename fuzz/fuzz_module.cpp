// Any bytes as a module file, for both players: the check either refuses them with one of
// the player's error texts or the module loads and plays a few seconds without fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <libopenmpt/libopenmpt.hpp>
#include <string>
#include <vector>

#include "music/module_check.hpp"
#include "music/module_loader.hpp"
#include "music/music.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    tk::ModulePlayer player = data[0] & 1 ? tk::ModulePlayer::s3m : tk::ModulePlayer::mod;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    tk::LoadedModule loaded = tk::load_module(std::move(bytes), player);
    if (auto* error = std::get_if<std::string>(&loaded)) {
        if (*error != tk::kErrorInvalid && *error != tk::kErrorShort &&
            *error != tk::kErrorNoFile) {
            // Any other text must at least be one line.
            if (error->empty() || error->find('\n') != std::string::npos) std::abort();
        }
        return 0;
    }
    auto& module = std::get<std::unique_ptr<openmpt::module>>(loaded);
    std::vector<std::int16_t> buffer(2 * 4410);
    for (int i = 0; i < 20; ++i) {
        module->read_interleaved_stereo(44100, 4410, buffer.data());
        if (module->get_current_order() < 0) std::abort();
    }
    return 0;
}
