#include "music/music.hpp"

#include <libopenmpt/libopenmpt.hpp>

#include "music/module_check.hpp"
#include "music/module_loader.hpp"
#include "music/music_system.hpp"
#include "picture/screen.hpp"
#include "platform/program_exit.hpp"
#include "show/state.hpp"

namespace tk {
namespace {

// The player's own failure exit: everything of the music is closed, the display goes to
// text mode and the error is shown. The exit code is 1: the program did not do its job.
[[noreturn]] void music_failure(ShowState& s, const std::string& text) {
    if (s.music) s.music->close();
    set_text_mode(s);
    s.console.write_line("MIDAS Error: " + text);
    throw ProgramExit{1};
}

}  // namespace

void music_set_up(ShowState& s) {
    s.music = std::make_unique<MusicSystem>();
}

void start_song(ShowState& s, const FoundFile& file, ModulePlayer player) {
    if (!s.music) music_set_up(s);
    auto loaded = load_module(file.path, player);
    if (auto* error = std::get_if<std::string>(&loaded)) music_failure(s, *error);
    bool fits = true;
    try {
        auto song = std::make_unique<SongPlayer>(
            std::move(std::get<std::unique_ptr<openmpt::module>>(loaded)));
        s.music->play(s.platform, std::move(song));
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    // Out of the handler: the failure exit unwinds with an exception of its own.
    if (!fits) music_failure(s, kErrorMemory);
}

std::uint16_t song_position(ShowState& s) {
    return s.music ? s.music->position() : 0;
}

void music_shut_down(ShowState& s) {
    if (s.music) s.music->close();
}

}  // namespace tk
