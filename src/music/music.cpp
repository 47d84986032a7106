#include "music/music.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <string>

#include "music/module_check.hpp"
#include "music/module_loader.hpp"
#include "music/song_player.hpp"
#include "picture/screen.hpp"
#include "platform/program_exit.hpp"

namespace tk {

std::optional<MusicFile> find_music(const Directory& dir) {
    if (auto s3m = DirectorySearch(dir, "*.S3M").next()) return MusicFile{*s3m, ModulePlayer::s3m};
    if (auto mod = DirectorySearch(dir, "*.MOD").next()) return MusicFile{*mod, ModulePlayer::mod};
    return std::nullopt;
}

namespace {

// Why a module file could not be read, as the operating system tells it.
std::string unreadable_reason(const std::filesystem::path& path) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::strerror(errno);
    struct stat st {};
    const bool ordinary = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    ::close(fd);
    return ordinary ? "cannot be read" : "not an ordinary file";
}

// The player's error text in plain English, with what the user can do about it.
std::string english_reason(const char* text, const FoundFile& file, ModulePlayer player) {
    const std::string_view error(text);
    const char* format = player == ModulePlayer::mod ? "MOD" : "S3M";
    if (error == kErrorNoFile) return unreadable_reason(file.path);
    if (error == kErrorInvalid)
        return std::string("not a module the ") + format + " player can play";
    if (error == kErrorShort) return "the module is cut short: it ends before its data does";
    if (error == kErrorMemory) return "the module is too large to load";
    return std::string(error);
}

}  // namespace

Music::Music(Platform& platform, Console& console) : platform_(platform), console_(console) {}

Music::~Music() {
    shut_down();
}

// The player's own failure exit: everything of the music is closed, the display goes to
// text mode and the error is shown. The exit code is 1: the program did not do its job.
void Music::fail(const char* text, const FoundFile& file) {
    shut_down();
    platform_.report(file.path.filename().string() + ": " + english_reason(text, file, player_));
    set_text_mode(platform_);
    console_.write_line(std::string("MIDAS Error: ") + text);
    throw ProgramExit{1};
}

void Music::start_song(const FoundFile& file, ModulePlayer player) {
    auto loaded = load_module(file.path, player);
    player_ = player;
    if (auto* error = std::get_if<std::string>(&loaded)) fail(error->c_str(), file);
    shut_down();
    bool fits = true;
    try {
        song_ = std::make_unique<SongPlayer>(
            std::move(std::get<std::unique_ptr<openmpt::module>>(loaded)));
        output_ = platform_.open_audio(*song_);
        closed_ = false;
    } catch (const std::bad_alloc&) {
        fits = false;
    }
    // Out of the handler: the failure exit unwinds with an exception of its own.
    if (!fits) fail(kErrorMemory, file);
}

std::uint16_t Music::position() const {
    if (!song_ || !output_) return 0;
    return song_->order_at(output_->frames_heard());
}

void Music::shut_down() {
    if (closed_) return;
    output_.reset();
    song_.reset();
    closed_ = true;
}

}  // namespace tk
