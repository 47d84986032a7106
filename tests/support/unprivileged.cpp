#include "support/unprivileged.hpp"

#include <sys/wait.h>
#include <unistd.h>

namespace tk::test {

std::pair<int, std::string> run_unprivileged(const std::function<std::string(int&)>& body) {
    int fds[2];
    if (::pipe(fds) != 0) return {-1, ""};
    pid_t pid = ::fork();
    if (pid == 0) {
        ::close(fds[0]);
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
        int code = 0;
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
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, out};
}

}  // namespace tk::test
