/*
 * Starts a program in a given directory with a changed environment, optionally without root's
 * rights, in a process group of its own, with standard input on a pipe and standard output and
 * error in files under output_. wait_status polls for the raw status and keeps it, wait and
 * running build on it, and the destructor kills the whole group of a child that was never reaped.
 * find_in_path looks a program up in PATH as a shell would.
 */
#include "support/child_process.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <thread>

#include "support/unprivileged.hpp"

namespace tk::test {

ChildProcess::ChildProcess(const std::vector<std::string>& argv,
                           const std::filesystem::path& directory, const EnvironmentChanges& env,
                           RunAs run_as) {
    int pipe_ends[2] = {-1, -1};
    // Both pipe ends close on exec; dup2 below gives standard input a copy without that flag, so
    // the program keeps only the read end.
    if (pipe2(pipe_ends, O_CLOEXEC) != 0) return;
    const std::string out_path = (output_.path() / "stdout").string();
    const std::string err_path = (output_.path() / "stderr").string();
    pid_ = fork();
    if (pid_ == 0) {
        // A group of its own, so that whatever it starts ends with it.
        setpgid(0, 0);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Code 127 reports a failure to set up or to exec, and 126 below a failure to drop rights,
        // both before the program runs.
        if (out < 0 || err < 0 || chdir(directory.c_str()) != 0) _exit(127);
        dup2(pipe_ends[0], STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        for (const auto& [name, value] : env) {
            if (value) {
                setenv(name.c_str(), value->c_str(), 1);
            } else {
                unsetenv(name.c_str());
            }
        }
        // Only root can switch user; others run as themselves. The group goes first, as after
        // setuid the process could no longer change it.
        if (run_as == RunAs::unprivileged && geteuid() == 0 &&
            (setgid(kUnprivilegedId) != 0 || setuid(kUnprivilegedId) != 0)) {
            _exit(126);
        }
        // Whatever the test runner did to signals, the program starts plain.
        for (int s : {SIGINT, SIGTERM, SIGHUP, SIGPIPE, SIGCHLD}) ::signal(s, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        // An empty mask unblocks every signal, which fork and exec would otherwise carry over from
        // the test runner.
        sigprocmask(SIG_SETMASK, &none, nullptr);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The parent keeps only the write end; closing the read end lets the child see end of input
    // once close_input is called.
    close(pipe_ends[0]);
    input_ = pipe_ends[1];
    // Parent and child both set the group, so it exists whichever runs first.
    if (pid_ > 0) setpgid(pid_, pid_);  // also here, so that no kill misses the group
}

ChildProcess::~ChildProcess() {
    close_input();
    if (pid_ > 0 && !status_) {
        // The group's id is the child's; only what the test started is ended.
        kill(-pid_, SIGKILL);
        waitpid(pid_, nullptr, 0);
    }
}

std::optional<int> ChildProcess::wait_status(std::chrono::milliseconds limit) {
    // A status already collected is returned again, as the child can be reaped only once.
    if (status_ || pid_ <= 0) return status_;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        int status = 0;
        // WNOHANG makes this a check, repeated every 5 ms; a limit of 0 checks once.
        if (waitpid(pid_, &status, WNOHANG) == pid_) {
            status_ = status;
            return status_;
        }
        if (std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds limit) {
    const std::optional<int> status = wait_status(limit);
    if (!status) return std::nullopt;
    // A child ended by a signal gives -1.
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

bool ChildProcess::running() {
    return pid_ > 0 && !wait(std::chrono::milliseconds(0));
}

void ChildProcess::signal(int number) const {
    // Only the child itself is signalled, not its group.
    if (pid_ > 0 && !status_) kill(pid_, number);
}

void ChildProcess::close_input() {
    if (input_ >= 0) close(input_);
    input_ = -1;
}

std::optional<std::filesystem::path> find_in_path(const std::string& program) {
    const char* path = std::getenv("PATH");
    if (path == nullptr) return std::nullopt;
    std::string dirs = path;
    std::size_t start = 0;
    // The <= lets a trailing colon give one last empty entry, tried as the bare name: "/bin:"
    // tries "/bin/prog" and then "prog".
    while (start <= dirs.size()) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::filesystem::path candidate =
            std::filesystem::path(dirs.substr(start, end - start)) / program;
        if (access(candidate.c_str(), X_OK) == 0) return candidate;
        start = end + 1;
    }
    return std::nullopt;
}

}  // namespace tk::test
