/*
 * Implements DOS-style text files over POSIX descriptors, using one buffer for either reading or
 * writing. Reads fill it in 4096-byte chunks and consume it from position_; writes append to it
 * and flush when it reaches 4096 bytes and at close. Each read and write does nothing while the
 * shared error is pending, and using a file that is not open sets 103. Ctrl-Z ends reading, a line
 * ends at a carriage return with an optional line feed, and it holds at most 255 bytes.
 */
#include "dos/text_file.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tk {
namespace {

constexpr std::size_t kChunk = 4096;
constexpr std::uint8_t kCtrlZ = 0x1A;
constexpr std::size_t kMaxLine = 255;

// As DOS tells them apart: a missing file (2) or a missing directory on the way (3).
std::uint16_t open_error(const std::filesystem::path& path, int err) {
    if (err == ENOENT) {
        std::error_code ec;
        std::filesystem::path parent = path.parent_path();
        // Opening a/b.txt gives 3 when a does not exist and 2 when only b.txt is missing; a bare
        // name with no parent always gives 2.
        if (!parent.empty() && !std::filesystem::is_directory(parent, ec)) return kErrPathNotFound;
    }
    return dos_error_from_errno(err);
}

}  // namespace

TextFile::~TextFile() {
    if (fd_ >= 0) ::close(fd_);
}

void TextFile::open_read(const std::filesystem::path& path) {
    open_ordinary(path, O_RDONLY, false);
}

void TextFile::create(const std::filesystem::path& path) {
    open_ordinary(path, O_WRONLY | O_CREAT | O_TRUNC, true);
}

void TextFile::adopt_for_writing(int fd, const std::filesystem::path& shown_as) {
    // The old descriptor is closed without flushing; the adopted one is then owned here and closed
    // by close or the destructor.
    if (fd_ >= 0) ::close(fd_);
    path_ = shown_as;
    fd_ = fd;
    writing_ = true;
    buffer_.clear();
    position_ = 0;
    at_end_ = false;
}

void TextFile::open_ordinary(const std::filesystem::path& path, int flags, bool writing) {
    if (fd_ >= 0) ::close(fd_);
    path_ = path;
    fd_ = -1;
    writing_ = false;
    buffer_.clear();
    position_ = 0;
    at_end_ = false;
    // Non-blocking, so that a FIFO or a device cannot hold the show up; only ordinary
    // files are read and written.
    int fd = ::open(path.c_str(), flags | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        const int err = errno;
        io_.fail(open_error(path, err), path, std::strerror(err));
        return;
    }
    struct stat st {};
    // The check runs on the opened descriptor rather than on the name, so the file tested is the
    // one kept.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        io_.fail(kErrAccessDenied, path, "not an ordinary file");
        return;
    }
    fd_ = fd;
    writing_ = writing;
}

void TextFile::close() {
    if (fd_ < 0) {
        // Unlike the other failures this one replaces an error already pending: a file
        // that failed to open ends its reading with 103, whatever the opening left. Why
        // it did not open stays the reason the user is given.
        const bool had_reason = io_.pending != 0 && !io_.reason.empty();
        io_.pending = 0;
        if (had_reason) {
            io_.pending = kErrFileNotOpen;
        } else {
            io_.fail(kErrFileNotOpen, path_, "file not open");
        }
        return;
    }
    // Buffered bytes reach the file only here or when the buffer fills; a close error counts only
    // for a file open for writing.
    if (writing_) flush();
    if (::close(fd_) != 0 && writing_) io_.fail(kErrDiskWriteShort, path_, std::strerror(errno));
    fd_ = -1;
    writing_ = false;
}

bool TextFile::fill() {
    if (position_ < buffer_.size()) return true;
    // While writing, the buffer holds unwritten bytes, so it is never read from.
    if (at_end_ || fd_ < 0 || writing_) return false;
    buffer_.resize(kChunk);
    ssize_t got;
    do {
        got = ::read(fd_, buffer_.data(), kChunk);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        io_.fail_errno(path_, errno);
        buffer_.clear();
        position_ = 0;
        return false;
    }
    // A read of 0 bytes marks the end, and later fills return false without reading again.
    buffer_.resize(static_cast<std::size_t>(got));
    position_ = 0;
    if (got == 0) at_end_ = true;
    return got > 0;
}

std::uint8_t TextFile::read_char() {
    if (io_.pending != 0) return kCtrlZ;
    if (fd_ < 0) {
        io_.fail(kErrFileNotOpen, path_, "file not open");
        return kCtrlZ;
    }
    if (!fill()) return kCtrlZ;
    return buffer_[position_++];
}

std::string TextFile::read_line() {
    std::string line;
    if (io_.pending != 0) return line;
    if (fd_ < 0) {
        io_.fail(kErrFileNotOpen, path_, "file not open");
        return line;
    }
    // A line stops after 255 bytes, and the rest is left for the next read_line.
    while (line.size() < kMaxLine && fill()) {
        std::uint8_t c = buffer_[position_];
        if (c == kCtrlZ) break;  // stays for the end-of-file test
        ++position_;
        if (c == 0x0D) {
            // A line feed right after the carriage return belongs to this line end.
            if (fill() && buffer_[position_] == 0x0A) ++position_;
            break;
        }
        line += static_cast<char>(c);
    }
    return line;
}

bool TextFile::eof() {
    if (io_.pending != 0) return false;
    if (fd_ < 0) {
        io_.fail(kErrFileNotOpen, path_, "file not open");
        return false;
    }
    // A failed fill means the end only when no read error was raised; otherwise eof gives false.
    if (!fill()) return io_.pending == 0;
    return buffer_[position_] == kCtrlZ;
}

void TextFile::write(std::string_view bytes) {
    if (io_.pending != 0) return;
    if (fd_ < 0 || !writing_) {
        io_.fail(fd_ < 0 ? kErrFileNotOpen : kErrAccessDenied, path_,
                 fd_ < 0 ? "file not open" : "file open for reading only");
        return;
    }
    buffer_.insert(buffer_.end(), bytes.begin(), bytes.end());
    if (buffer_.size() >= kChunk) flush();
}

void TextFile::write_line(std::string_view bytes) {
    write(bytes);
    write("\r\n");
}

void TextFile::flush() {
    std::size_t done = 0;
    while (done < buffer_.size()) {
        ssize_t n = ::write(fd_, buffer_.data() + done, buffer_.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write that makes no progress is taken as a full disk and reported as 101; other
            // errors go through the errno mapping.
            const int err = n < 0 ? errno : ENOSPC;
            io_.fail(err != ENOSPC ? dos_error_from_errno(err) : kErrDiskWriteShort, path_,
                     std::strerror(err));
            break;
        }
        done += static_cast<std::size_t>(n);
    }
    // The buffer is emptied even after a failure, so the bytes that were not written are dropped.
    buffer_.clear();
}

}  // namespace tk
