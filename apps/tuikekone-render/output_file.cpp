/*
 * Writes one render output, either under a hidden temporary name that commit() renames onto the
 * target, or in place for a FIFO, device or held descriptor. The constructor resolves where the
 * path leads and opens accordingly. write() and write_at() loop until every byte is out or throw
 * RenderError. commit() closes and, when not in place, renames the file into place. The destructor
 * closes whatever is still open and removes an uncommitted temporary file.
 */
#include "output_file.hpp"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "render_error.hpp"

namespace tk::render {

// The strerror text for an errno value, used in every "cannot write" message.
std::string errno_text(int error) {
    return std::strerror(error);
}

OutputFile::OutputFile(std::filesystem::path path, const volatile std::sig_atomic_t* interrupted)
    : path_(std::move(path)), target_(resolve_output(path_)) {
    if (in_place()) {
        open_in_place(interrupted);
    } else {
        open_temp();
    }
}

OutputFile::~OutputFile() {
    if (fd_ >= 0) ::close(fd_);
    // An output written in place has an empty temp_, so nothing of it is removed.
    if (!committed_ && !temp_.empty()) {
        std::error_code ignored;
        std::filesystem::remove(temp_, ignored);
    }
}

void OutputFile::failed(int error) const {
    throw RenderError("cannot write " + path_.string() + ": " + errno_text(error));
}

void OutputFile::open_temp() {
    std::filesystem::path dir = target_.path.parent_path();
    if (dir.empty()) dir = ".";
    // For out.mp4 in process 1234 this is ".out.mp4.part-1234", and later attempts are
    // ".out.mp4.part-1234-1" and so on.
    const std::string base =
        "." + target_.path.filename().string() + ".part-" + std::to_string(::getpid());
    // A name of its own: whatever lies under a name already taken is left alone.
    for (int attempt = 0; fd_ < 0; ++attempt) {
        temp_ = dir / (attempt == 0 ? base : base + "-" + std::to_string(attempt));
        // O_EXCL refuses an existing name, and O_NOFOLLOW refuses a link put there.
        fd_ = ::open(temp_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        // Only EEXIST leads to another name, for at most 100 retries; any other error fails at
        // once.
        if (fd_ < 0 && (errno != EEXIST || attempt == 100)) {
            const int error = errno;
            // Cleared so that the destructor does not remove a file this object did not create.
            temp_.clear();
            failed(error);
        }
    }
    // The file it replaces keeps its permissions.
    if (target_.mode) ::fchmod(fd_, *target_.mode);
}

void OutputFile::open_in_place(const volatile std::sig_atomic_t* interrupted) {
    if (target_.kind == OutputTarget::Kind::descriptor) {
        // A copy numbered 3 or above with close-on-exec: closing it leaves the caller's descriptor
        // open.
        fd_ = ::fcntl(target_.descriptor, F_DUPFD_CLOEXEC, 3);
        if (fd_ < 0) failed(errno);
        return;
    }
    // Neither created nor truncated: the node is written as it is. Not blocking, so that a
    // FIFO without a reader is waited for here, where an interruption is seen.
    while (true) {
        // A non-blocking open of a FIFO for writing fails with ENXIO while no reader is there, so
        // it is retried every 20 ms. After a successful open, O_NONBLOCK is cleared again.
        fd_ = ::open(target_.path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd_ >= 0) break;
        if (errno == EINTR) continue;
        if (!(target_.fifo && errno == ENXIO)) failed(errno);
        if (interrupted != nullptr && *interrupted != 0) throw Interrupted{};
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::fcntl(fd_, F_SETFL, ::fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

std::filesystem::path OutputFile::written() const {
    return in_place() ? std::filesystem::path() : target_.path;
}

void OutputFile::write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd_, bytes, size);
        if (n < 0 && errno == EINTR) continue;
        // poll waits until the descriptor takes data, then the same bytes are written again.
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor shared with a caller who made it non-blocking.
            pollfd wait{fd_, POLLOUT, 0};
            ::poll(&wait, 1, -1);
            continue;
        }
        // A write that returns 0 is reported as ENOSPC.
        if (n <= 0) failed(n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
}

void OutputFile::write_at(std::uint64_t offset, const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (size > 0) {
        // pwrite does not move the file offset that write() uses.
        const ssize_t n = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) failed(n < 0 ? errno : ENOSPC);
        bytes += n;
        size -= static_cast<std::size_t>(n);
        offset += static_cast<std::uint64_t>(n);
    }
}

void OutputFile::commit() {
    // fd_ is reset first, so neither the destructor nor a second commit closes it again when
    // failed() throws.
    const int fd = fd_;
    fd_ = -1;
    // EINTR from close is not treated as a failure.
    if (fd >= 0 && ::close(fd) != 0 && errno != EINTR) failed(errno);
    if (in_place()) {
        committed_ = true;
        return;
    }
    // Only a regular file or nothing is renamed over: a node put there meanwhile stays.
    struct stat info {};
    // When lstat fails, nothing exists under the name yet and the rename goes ahead.
    if (::lstat(target_.path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        throw RenderError("cannot write " + path_.string() + ": " + target_.path.string() +
                          " changed while it was written");
    }
    std::error_code ec;
    // The temporary file lies in the target's directory, so this is a rename within one file
    // system.
    std::filesystem::rename(temp_, target_.path, ec);
    if (ec) throw RenderError("cannot write " + path_.string() + ": " + ec.message());
    committed_ = true;
}

}  // namespace tk::render
