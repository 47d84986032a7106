#include "music/module_loader.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <libopenmpt/libopenmpt.hpp>
#include <optional>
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

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd) : fd_(fd) {}
    ~FileDescriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// The whole file, or the error text. A file larger than the bound is refused before a
// buffer is taken for it; one that grows while it is read is caught by the count.
std::optional<std::string> read_module_file(const std::filesystem::path& path,
                                            std::vector<std::uint8_t>& bytes) {
    // Not blocking: a FIFO put in the file's place is refused, not waited on.
    FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};
    if (file.get() < 0 || ::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::string(kErrorNoFile);
    }
    if (static_cast<std::uint64_t>(info.st_size) > kMaxModuleBytes) {
        return std::string(kErrorMemory);
    }
    // One byte more than the size, so that the end is seen by the read that follows it.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
    std::size_t done = 0;
    while (true) {
        if (done == bytes.size()) {
            if (done > kMaxModuleBytes) return std::string(kErrorMemory);
            bytes.resize(std::min<std::size_t>(2 * done, kMaxModuleBytes + 1));
        }
        const ssize_t n = ::read(file.get(), bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return std::string(kErrorNoFile);
        if (n == 0) break;
        done += static_cast<std::size_t>(n);
    }
    bytes.resize(done);
    return std::nullopt;
}

// The player's reading of checked bytes; an allocation failure is left to the caller.
LoadedModule load_checked(std::vector<std::uint8_t> bytes, ModulePlayer player) {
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
    } catch (const std::bad_alloc&) {
        throw;  // a module that does not fit, not one the player refuses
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

}  // namespace

LoadedModule load_module(const std::filesystem::path& path, ModulePlayer player) {
    try {
        std::vector<std::uint8_t> bytes;
        if (auto error = read_module_file(path, bytes)) return *error;
        return load_module(std::move(bytes), player);
    } catch (const std::bad_alloc&) {
        return std::string(kErrorMemory);
    }
}

LoadedModule load_module(std::vector<std::uint8_t> bytes, ModulePlayer player) {
    try {
        return load_checked(std::move(bytes), player);
    } catch (const std::bad_alloc&) {
        return std::string(kErrorMemory);
    }
}

}  // namespace tk
