#include "diz/replacement_file.hpp"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

namespace tk {
namespace {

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

}  // namespace

ReplacementFile::~ReplacementFile() {
    if (temporary_.empty()) return;
    if (file_.is_open()) {
        // Closed only to let go of the descriptor: an error it raises is not the one that
        // ended the writing.
        std::uint16_t pending = io_.pending;
        file_.close();
        io_.pending = pending;
    }
    ::unlink(temporary_.c_str());
}

void ReplacementFile::fail_with_errno() {
    io_.fail(dos_error_from_errno(errno));
}

void ReplacementFile::create(const std::filesystem::path& target) {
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
            io_.fail(kErrAccessDenied);
            return;
        }
        if (::access(target_.c_str(), W_OK) != 0) {
            fail_with_errno();
            return;
        }
        mode_ = st.st_mode & 07777;
        owner_ = st.st_uid;
        group_ = st.st_gid;
    } else if (errno != ENOENT) {
        fail_with_errno();
        return;
    } else {
        mode_ = new_file_mode();
    }

    // A leading dot keeps the unfinished file out of every directory search of the show.
    std::filesystem::path dir = target_.parent_path();
    std::string pattern = (dir / ("." + target_.filename().string() + ".tmp-XXXXXX")).string();
    int fd = ::mkostemp(pattern.data(), O_CLOEXEC);
    if (fd < 0) {
        fail_with_errno();
        return;
    }
    ::close(fd);
    temporary_ = pattern;
    file_.create(temporary_);
}

void ReplacementFile::write_line(std::string_view bytes) {
    file_.write_line(bytes);
}

void ReplacementFile::close() {
    file_.close();
    if (io_.pending != 0 || temporary_.empty()) return;
    // On the disk before it takes the old one's name, so that a crash cannot leave an empty
    // file where the old one was.
    int fd = ::open(temporary_.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        fail_with_errno();
        return;
    }
    int synced = ::fsync(fd);
    int saved_errno = errno;
    ::close(fd);
    if (synced != 0 && saved_errno != EINVAL && saved_errno != EROFS) {
        errno = saved_errno;
        fail_with_errno();
        return;
    }
    if (owner_ != static_cast<uid_t>(-1)) {
        // Keeping the owner is a courtesy only a privileged user can always pay.
        [[maybe_unused]] int ignored = ::chown(temporary_.c_str(), owner_, group_);
    }
    if (::chmod(temporary_.c_str(), mode_) != 0 ||
        ::rename(temporary_.c_str(), target_.c_str()) != 0) {
        fail_with_errno();
        return;
    }
    temporary_.clear();
}

}  // namespace tk
