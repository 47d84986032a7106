#include "output_target.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "render_error.hpp"

namespace tk::render {
namespace {

namespace fs = std::filesystem;

// As many links as the kernel follows in one path.
constexpr int kMaxLinks = 40;

[[noreturn]] void cannot_write(const fs::path& given, int error) {
    throw RenderError("cannot write " + given.string() + ": " + errno_text(error));
}

// The descriptor that `p` names when it is one of this process's own, /proc/self/fd/N
// (which /dev/stdout and /dev/fd/N lead to). Opening such a name anew would start a
// regular file at its beginning again; the descriptor itself writes where the caller's does.
std::optional<int> own_descriptor(const fs::path& p) {
    const std::string name = p.filename().string();
    if (name.empty() || name.size() > 9 || name.find_first_not_of("0123456789") != name.npos) {
        return std::nullopt;
    }
    if (!p.has_parent_path()) return std::nullopt;
    std::error_code ec;
    const fs::path dir = fs::canonical(p.parent_path(), ec);
    if (ec || dir != fs::path("/proc") / std::to_string(::getpid()) / "fd") return std::nullopt;
    return std::stoi(name);
}

}  // namespace

OutputTarget resolve_output(const fs::path& given) {
    OutputTarget target;
    if (given == "-") {
        target.kind = OutputTarget::Kind::descriptor;
        target.descriptor = STDOUT_FILENO;
        target.path = given;
        return target;
    }
    fs::path p = given;
    for (int links = 0;; ++links) {
        if (auto fd = own_descriptor(p)) {
            target.kind = OutputTarget::Kind::descriptor;
            target.descriptor = *fd;
            target.path = p;
            return target;
        }
        struct stat info {};
        if (::lstat(p.c_str(), &info) != 0) {
            if (errno != ENOENT) cannot_write(given, errno);
            target.kind = OutputTarget::Kind::replace;  // a new name (or a link's new target)
            target.path = p;
            return target;
        }
        if (S_ISLNK(info.st_mode)) {
            if (links == kMaxLinks) cannot_write(given, ELOOP);
            std::error_code ec;
            const fs::path next = fs::read_symlink(p, ec);
            if (ec) throw RenderError("cannot write " + given.string() + ": " + ec.message());
            p = next.is_absolute() ? next : p.parent_path() / next;
            continue;
        }
        if (S_ISDIR(info.st_mode)) cannot_write(given, EISDIR);
        target.path = p;
        if (S_ISREG(info.st_mode)) {
            target.kind = OutputTarget::Kind::replace;
            target.mode = info.st_mode & 0777;
        } else {
            target.kind = OutputTarget::Kind::stream;
            target.fifo = S_ISFIFO(info.st_mode);
        }
        return target;
    }
}

}  // namespace tk::render
