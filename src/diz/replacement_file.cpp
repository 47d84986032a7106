#include "diz/replacement_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

namespace tk {
namespace {

constexpr std::string_view kHiddenMark = ".tmp-";
constexpr std::size_t kHiddenSuffixLength = 6;

// What a newly created file gets, as the text-file layer's own create would give it.
mode_t new_file_mode() {
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0644 & ~mask;
}

bool inside(const std::filesystem::path& path, const std::filesystem::path& dir) {
    auto [dir_end, path_at] = std::mismatch(dir.begin(), dir.end(), path.begin(), path.end());
    return dir_end == dir.end() && path_at != path.end();
}

// The hidden names of new files for `target`: a dot, its name, ".tmp-" and six characters.
// A leading dot keeps them out of every directory search of the show.
std::string hidden_prefix(const std::filesystem::path& target) {
    return "." + target.filename().string() + std::string(kHiddenMark);
}

bool is_hidden_name(const std::string& name, const std::string& prefix) {
    return name.size() == prefix.size() + kHiddenSuffixLength && name.starts_with(prefix);
}

// When this process began, in seconds since the epoch; 0 when it cannot be told.
std::time_t process_start() {
    std::ifstream stat_file("/proc/self/stat");
    std::string stat((std::istreambuf_iterator<char>(stat_file)), {});
    // The command name in parentheses may hold spaces; the fields after it do not. The
    // start time is the 20th field after it (the 22nd in all), in clock ticks since the boot.
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(stat.substr(close + 1));
    std::string field;
    for (int i = 0; i < 19 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    if (!(fields >> ticks)) return 0;
    std::ifstream system_stat("/proc/stat");
    std::string key;
    while (system_stat >> key) {
        if (key == "btime") {
            long long boot = 0;
            system_stat >> boot;
            const long per_second = ::sysconf(_SC_CLK_TCK);
            if (per_second <= 0) return 0;
            return static_cast<std::time_t>(boot + static_cast<long long>(ticks / per_second));
        }
    }
    return 0;
}

// Removes the hidden new files of `target` that runs killed while writing left behind: only
// those last changed before this run began, so another run's file in the making stays.
void remove_leftovers(const std::filesystem::path& target) {
    const std::time_t started = process_start();
    if (started == 0) return;
    const std::string prefix = hidden_prefix(target);
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(target.parent_path(), ec)) {
        if (!is_hidden_name(entry.path().filename().string(), prefix)) continue;
        struct stat st {};
        if (::lstat(entry.path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        if (st.st_mtime < started) ::unlink(entry.path().c_str());
    }
}

std::string random_suffix() {
    static constexpr std::string_view kLetters =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    static std::mt19937 random(std::random_device{}());
    std::string suffix;
    for (std::size_t i = 0; i < kHiddenSuffixLength; ++i) {
        suffix += kLetters[random() % kLetters.size()];
    }
    return suffix;
}

}  // namespace

ReplacementFile::~ReplacementFile() {
    if (file_.is_open()) {
        // Closed only to let go of the descriptor: an error it raises is not the one that
        // ended the writing.
        const IoStatus kept = io_;
        file_.close();
        io_ = kept;
    }
    if (fd_ >= 0) ::close(fd_);
    if (!hidden_.empty()) ::unlink(hidden_.c_str());
}

void ReplacementFile::fail_with_errno() {
    io_.fail_errno(target_, errno);
}

void ReplacementFile::create(const std::filesystem::path& target) {
    if (!take_target(target)) return;
    remove_leftovers(target_);
    if (create_unnamed()) return;
    if (create_hidden()) return;
    fail_with_errno();
}

bool ReplacementFile::take_target(const std::filesystem::path& target) {
    target_ = target;
    struct stat st {};
    if (::lstat(target_.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        // A link to a file of the demo's own directory tree is written through: the file
        // it names is the one replaced. A link that leads out of it is replaced itself, so
        // that a demo never makes the show write anywhere else.
        std::error_code ec;
        std::filesystem::path resolved = std::filesystem::canonical(target_, ec);
        std::filesystem::path home = std::filesystem::canonical(target_.parent_path(), ec);
        if (!ec && inside(resolved, home)) target_ = resolved;
    }
    if (::stat(target_.c_str(), &st) == 0) {
        // The owner-write bit stands for DOS's read-only attribute; it is tested directly
        // because a privileged user passes every access check.
        if (!S_ISREG(st.st_mode) || (st.st_mode & S_IWUSR) == 0) {
            io_.fail(kErrAccessDenied, target_,
                     S_ISREG(st.st_mode) ? std::strerror(EACCES) : "not an ordinary file");
            return false;
        }
        if (::access(target_.c_str(), W_OK) != 0) {
            fail_with_errno();
            return false;
        }
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
    } else if (errno != ENOENT) {
        fail_with_errno();
        return false;
    } else {
        mode_ = new_file_mode();
    }
    return true;
}

// A file without a name vanishes with the process that made it, however that ends.
bool ReplacementFile::create_unnamed() {
    std::filesystem::path dir = target_.parent_path();
    if (dir.empty()) dir = ".";
    return adopt(::open(dir.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600));
}

// Where the file system has no unnamed files: a hidden name from the start.
bool ReplacementFile::create_hidden() {
    std::string pattern = (target_.parent_path() / (hidden_prefix(target_) + "XXXXXX")).string();
    const int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd >= 0) hidden_ = pattern;
    return adopt(fd);
}

// The text file writes through `fd`; a second descriptor is kept for the sync, the rights
// and the name given after the text file has closed its own.
bool ReplacementFile::adopt(int fd) {
    if (fd < 0) return false;
    fd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
    if (fd_ < 0) {
        ::close(fd);
        return false;
    }
    file_.adopt_for_writing(fd, target_);
    return true;
}

void ReplacementFile::write_line(std::string_view bytes) {
    file_.write_line(bytes);
}

// An unnamed file gets a hidden name for the moment between its linking and the rename.
bool ReplacementFile::give_name() {
    if (!hidden_.empty()) return true;
    const std::string proc = "/proc/self/fd/" + std::to_string(fd_);
    for (int attempt = 0; attempt < 16; ++attempt) {
        std::filesystem::path name =
            target_.parent_path() / (hidden_prefix(target_) + random_suffix());
        if (::linkat(AT_FDCWD, proc.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            hidden_ = name;
            return true;
        }
        if (errno != EEXIST) return false;
    }
    return false;
}

void ReplacementFile::close() {
    file_.close();
    if (io_.pending != 0 || fd_ < 0) return;
    // On the disk before it takes the old one's name, so that a crash cannot leave an empty
    // file where the old one was.
    if (::fsync(fd_) != 0 && errno != EINVAL && errno != EROFS) {
        fail_with_errno();
        return;
    }
    if (owner_ != static_cast<uid_t>(-1)) {
        // Keeping the owner is a courtesy only a privileged user can always pay.
        [[maybe_unused]] int ignored = ::fchown(fd_, owner_, group_);
    }
    if (::fchmod(fd_, mode_) != 0 || !give_name() ||
        ::rename(hidden_.c_str(), target_.c_str()) != 0) {
        fail_with_errno();
        return;
    }
    hidden_.clear();
    ::close(fd_);
    fd_ = -1;
}

}  // namespace tk
