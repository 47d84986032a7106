// The built program itself, in a window on SDL's offscreen video driver.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "support/temp_dir.hpp"

extern char** environ;

namespace tk {
namespace {

struct Outcome {
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Runs the program in `directory` with the environment changed by `changes`.
Outcome run_program(const test::TempDir& directory,
                    const std::map<std::string, std::string>& changes) {
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (!changes.contains(entry.substr(0, entry.find('=')))) env.push_back(entry);
    }
    for (const auto& [name, value] : changes) env.push_back(name + "=" + value);
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);

    const std::string out_path =
        (directory.path().parent_path() / (directory.path().filename().string() + ".out")).string();
    const std::string err_path = out_path.substr(0, out_path.size() - 4) + ".err";
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(directory.path().c_str()) != 0) _exit(127);
        const int out = open(out_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        const int err = open(err_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        char* argv[] = {const_cast<char*>(TK_SHOW_BINARY), nullptr};
        execve(TK_SHOW_BINARY, argv, envp.data());
        _exit(127);
    }
    Outcome outcome;
    // A guard against a program that never ends; it measures nothing.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) != pid) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the program did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    outcome.out = test::read_file(out_path);
    outcome.err = test::read_file(err_path);
    unlink(out_path.c_str());
    unlink(err_path.c_str());
    return outcome;
}

const std::map<std::string, std::string> kOffscreen = {
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"}, {"TUIKEKONE_NO_HOLD", "1"},
    {"TUIKEKONE_FULLSCREEN", "0"},    {"VUOLASKA.TEXT", "OFF"},
};

TEST(SdlWindow, WithoutMusicTheLineStaysInTheTerminal) {
    test::TempDir directory;
    // A current description file, so that nobody is asked for the demo's name.
    directory.write("file_id.diz", "A demo of a test\r\n");
    directory.write("KUVA.PCX", std::string(200, '\0'));
    const Outcome outcome = run_program(directory, kOffscreen);
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("TUIKEKONE 1.72 ei löydä musiikkia!"), std::string::npos)
        << outcome.out;
    // Not a terminal: plain UTF-8 without colour sequences.
    EXPECT_EQ(outcome.out.find('\x1B'), std::string::npos);
    EXPECT_EQ(outcome.err, "");
}

TEST(SdlWindow, NoWindowIsOneLineOnStandardErrorAndExitCodeOne) {
    test::TempDir directory;
    auto env = kOffscreen;
    env["SDL_VIDEODRIVER"] = "no-such-video-driver";
    const Outcome outcome = run_program(directory, env);
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    ASSERT_FALSE(outcome.err.empty());
    EXPECT_EQ(outcome.err.rfind("tuikekone: cannot open a window: ", 0), 0u) << outcome.err;
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

}  // namespace
}  // namespace tk
