/*
 * Runs test code in a forked child that first gives up root to kUnprivilegedId, then returns the
 * child's report through a pipe and its exit code through waitpid. reachable_copy keeps one set of
 * program copies for the whole process, in a directory under /tmp that is made on first use and
 * removed when the static holder is destroyed at exit.
 */
#include "support/unprivileged.hpp"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <stdexcept>

namespace tk::test {
namespace {

// The copies made so far, removed with their directory when the test process ends.
class ReachableCopies {
  public:
    ~ReachableCopies() {
        std::error_code ignored;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ignored);
    }

    std::filesystem::path copy_of(const std::filesystem::path& program) {
        auto found = copies_.find(program);
        // Keyed by the source path, so a second request returns the first copy without copying
        // again.
        if (found != copies_.end()) return found->second;
        if (dir_.empty()) {
            std::string templ = "/tmp/tk-programs-XXXXXX";
            if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
            dir_ = templ;
            ::chmod(dir_.c_str(), 0755);
        }
        const std::filesystem::path copy =
            dir_ / (std::to_string(copies_.size()) + "-" + program.filename().string());
        std::filesystem::copy_file(program, copy);
        ::chmod(copy.c_str(), 0755);
        copies_.emplace(program, copy);
        return copy;
    }

  private:
    std::filesystem::path dir_;
    std::map<std::filesystem::path, std::filesystem::path> copies_;
};

}  // namespace

std::pair<int, std::string> run_unprivileged(const std::function<std::string(int&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, ""};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        // setgid comes first, since after setuid gives up root the group could no longer be
        // changed; a child that is not root runs body as the caller.
        if (::geteuid() == 0 &&
            (::setgid(kUnprivilegedId) != 0 || ::setuid(kUnprivilegedId) != 0)) {
            ::_exit(99);
        }
        int code = 0;
        // The child leaves by _exit, which skips static destructors copied from the test process,
        // such as a constructed ReachableCopies that would remove the shared directory.
        std::string out = body(code);
        if (::write(fds[1], out.data(), out.size()) < 0) ::_exit(98);
        ::_exit(code);
    }
    ::close(fds[1]);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child ended by a signal gives -1, along with whatever it wrote before.
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

std::filesystem::path reachable_copy(const std::filesystem::path& program) {
    static ReachableCopies copies;
    return copies.copy_of(program);
}

}  // namespace tk::test
