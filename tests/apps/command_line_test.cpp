// The show program's command line: the parsing itself, and the program's answers to it.

#include "command_line.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <chrono>
#include <string>
#include <vector>

#include "platform/version.hpp"
#include "support/child_process.hpp"
#include "support/directory_snapshot.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

using namespace std::chrono_literals;

// Passes the arguments straight to the parser, which returns either the parsed line or the refusal
// text.
std::variant<CommandLine, std::string> parse(std::vector<std::string_view> args) {
    return parse_command_line(args);
}

// Records a test failure on a refusal and goes on with a default `CommandLine`, so one bad case
// does not stop the rest of the test.
CommandLine parsed(std::vector<std::string_view> args) {
    auto result = parse(args);
    if (auto* error = std::get_if<std::string>(&result)) {
        ADD_FAILURE() << "refused: " << *error;
        return {};
    }
    return std::get<CommandLine>(result);
}

TEST(CommandLine, OptionsAndTheDemoInAnyOrder) {
    // Options come before and after the demo's name, and `--scale` takes its mode from the next
    // argument, so the parser treats position as irrelevant.
    const CommandLine line = parsed({"--no-hold", "demo.zip", "--fullscreen", "--scale", "integer",
                                     "--short-pause", "--no-sound"});
    EXPECT_EQ(line.action, CommandLine::Action::show);
    EXPECT_EQ(line.demo, std::filesystem::path("demo.zip"));
    EXPECT_TRUE(line.fullscreen && line.no_hold && line.no_sound && line.short_pause);
    EXPECT_EQ(line.scale, ScaleMode::integer);

    // With no arguments the action is still `show`, the demo and the scale stay unset, and every
    // flag stays false.
    const CommandLine none = parsed({});
    EXPECT_EQ(none.action, CommandLine::Action::show);
    EXPECT_FALSE(none.demo);
    EXPECT_FALSE(none.fullscreen || none.no_hold || none.no_sound || none.short_pause);
    EXPECT_FALSE(none.scale);

    // The `--scale=MODE` form is accepted as well as the two-argument form.
    EXPECT_EQ(parsed({"--scale=nearest"}).scale, ScaleMode::nearest);
    // After "--" a name that begins with a dash is the demo's.
    EXPECT_EQ(parsed({"--", "-demo-"}).demo, std::filesystem::path("-demo-"));
    // A lone "-" is a name, not an option.
    EXPECT_EQ(parsed({"-"}).demo, std::filesystem::path("-"));
}

TEST(CommandLine, HelpAndVersionWinOverWhatFollowsThem) {
    // `--help` must win even over an unknown option after it, and `--version` even when extra
    // names surround it.
    EXPECT_EQ(parsed({"--help", "--no-such-option"}).action, CommandLine::Action::help);
    EXPECT_EQ(parsed({"-h"}).action, CommandLine::Action::help);
    EXPECT_EQ(parsed({"dir", "--version", "x", "y"}).action, CommandLine::Action::version);
}

TEST(CommandLine, UsageErrorsSayWhatIsWrong) {
    // Each case pairs the arguments with a piece of text that the error must contain, usually the
    // offending argument itself.
    const struct {
        std::vector<std::string_view> args;
        std::string_view says;
    } cases[] = {
        {{"--fulscreen"}, "--fulscreen"},
        {{"-x"}, "-x"},
        {{"--help=yes"}, "--help=yes"},
        {{"--scale"}, "needs a mode"},
        {{"--scale", "bilinear"}, "bilinear"},
        {{"--scale=huge"}, "huge"},
        {{"one", "two"}, "two"},
        {{""}, "empty"},
        // An option's error comes before a later --help.
        {{"--bogus", "--help"}, "--bogus"},
    };
    // Every case has at least one argument, so `c.args[0]` always exists in the failure message.
    for (const auto& c : cases) {
        auto result = parse(c.args);
        const auto* error = std::get_if<std::string>(&result);
        ASSERT_NE(error, nullptr) << c.args.size() << " args starting " << c.args[0];
        EXPECT_NE(error->find(c.says), std::string::npos) << *error;
        // An error must be a single line, because the program prints it after its own prefix and
        // before the help pointer.
        EXPECT_EQ(error->find('\n'), std::string::npos) << *error;
    }
}

TEST(CommandLine, OptionsOverrideTheEnvironmentAndLeaveTheRestAsItWas) {
    // The environment turns on fullscreen, sound and nearest scaling, so the test can tell whether
    // an empty command line leaves them alone.
    SdlSettings from_environment;
    from_environment.fullscreen = true;
    from_environment.sound = true;
    from_environment.scale = ScaleMode::nearest;
    // No option: the environment's settings stand.
    const SdlSettings kept = apply_command_line(from_environment, parsed({}));
    EXPECT_TRUE(kept.fullscreen);
    EXPECT_TRUE(kept.sound);
    EXPECT_EQ(kept.scale, ScaleMode::nearest);
    // Starting from default settings, each option given replaces exactly its own setting.
    const SdlSettings changed = apply_command_line(
        SdlSettings{}, parsed({"--fullscreen", "--no-sound", "--scale=integer"}));
    EXPECT_TRUE(changed.fullscreen);
    EXPECT_FALSE(changed.sound);
    EXPECT_EQ(changed.scale, ScaleMode::integer);
}

// --- The program --------------------------------------------------------------------------

struct Outcome {
    // Stays -1 only when the child did not end within the wait.
    int exit_code = -1;
    std::string out;
    std::string err;
};

// Lets the program run with no screen or sound device, without holding its window open and not
// fullscreen. It also gives `VUOLASKA.TEXT` no value, so the tester's own environment cannot
// change the pause.
const test::EnvironmentChanges kOffscreen = {
    {"SDL_VIDEODRIVER", "offscreen"}, {"SDL_AUDIODRIVER", "dummy"},    {"TUIKEKONE_NO_HOLD", "1"},
    {"TUIKEKONE_FULLSCREEN", "0"},    {"VUOLASKA.TEXT", std::nullopt},
};

Outcome run_program(std::vector<std::string> args, const std::filesystem::path& directory,
                    const test::EnvironmentChanges& env = kOffscreen) {
    // The binary's path goes in front as `argv[0]`.
    args.insert(args.begin(), TK_SHOW_BINARY);
    test::ChildProcess child(args, directory, env);
    // With input closed, a prompt for the demo's name reads end of input instead of blocking the
    // test.
    child.close_input();
    // A guard against a program that never ends; it measures nothing.
    const std::optional<int> code = child.wait(30s);
    if (!code) ADD_FAILURE() << "the program did not end";
    return {code.value_or(-1), child.out(), child.err()};
}

TEST(ShowProgram, HelpAndVersionPrintAndTouchNoDirectory) {
    // The snapshot taken here proves that neither `--help` nor `--version` creates or changes
    // anything in the working directory.
    test::TempDir cwd;  // no description file: a show here would ask for the demo's name
    const auto before = test::directory_snapshot(cwd.path());
    // No display at all: neither answer may need a window.
    test::EnvironmentChanges env = kOffscreen;
    // A video driver that does not exist makes any attempt to open a window fail, so both answers
    // must come before display set-up.
    env["SDL_VIDEODRIVER"] = "no-such-video-driver";

    const Outcome help = run_program({"--help"}, cwd.path(), env);
    EXPECT_EQ(help.exit_code, 0);
    // `rfind` with position 0 checks that the output begins with the usage line.
    EXPECT_EQ(help.out.rfind("Usage: tuikekone [OPTIONS] [DEMO]\n", 0), 0u) << help.out;
    EXPECT_EQ(help.err, "");

    const Outcome version = run_program({"--version"}, cwd.path(), env);
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.out, std::string(kVersionLine) + "\n");
    EXPECT_EQ(version.err, "");

    EXPECT_EQ(test::directory_snapshot(cwd.path()), before);
}

TEST(ShowProgram, UsageErrorsRunNoShow) {
    test::TempDir cwd;
    // A named pipe is a path that exists but is neither a directory nor a file, so it must be
    // refused like a missing demo.
    ASSERT_EQ(::mkfifo((cwd / "a_pipe").c_str(), 0600), 0);
    const auto before = test::directory_snapshot(cwd.path());
    // Covers four refusals: an unknown option, a missing path, a pipe and a bad scale mode. Each
    // must exit with the usage code, print nothing on standard output and leave the directory as
    // it was.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--bogus"}, {"no-such-demo"}, {"a_pipe"}, {"--scale", "x"}}) {
        const Outcome outcome = run_program(args, cwd.path());
        EXPECT_EQ(outcome.exit_code, kExitUsage) << args[0];
        EXPECT_EQ(outcome.out, "") << args[0];
        // One line that says what is wrong, one that points to the help.
        EXPECT_EQ(outcome.err.rfind("tuikekone: ", 0), 0u) << outcome.err;
        EXPECT_NE(outcome.err.find("\nTry 'tuikekone --help'"), std::string::npos) << outcome.err;
        // Exactly two newlines: the error line and the line that points to `--help`.
        EXPECT_EQ(std::count(outcome.err.begin(), outcome.err.end(), '\n'), 2) << outcome.err;
    }
    EXPECT_EQ(test::directory_snapshot(cwd.path()), before);
}

// A regular file that is not an archive is a run-time failure with exit code 1, not a usage error.
TEST(ShowProgram, AFileThatIsNoArchiveIsOneLineAndNoShow) {
    test::TempDir cwd;
    cwd.write("notes.txt", "not a demo");
    const Outcome outcome = run_program({"notes.txt"}, cwd.path());
    EXPECT_EQ(outcome.exit_code, 1);
    EXPECT_EQ(outcome.out, "");
    EXPECT_EQ(outcome.err.rfind("tuikekone: notes.txt: ", 0), 0u) << outcome.err;
    // The only newline is the last character, so the message is a single line.
    EXPECT_EQ(outcome.err.find('\n'), outcome.err.size() - 1) << outcome.err;
}

TEST(ShowProgram, PlaysTheDemoGivenFromAnotherDirectory) {
    // The demo lives outside the working directory, so the test checks that nothing is unpacked or
    // written into the directory the program was started in.
    test::TempDir cwd;
    test::TempDir demo;
    demo.write("file_id.diz", "A demo of a test\r\n");
    demo.write("LOPPU.TXT", "the closing text of the demo\r\n");
    const auto cwd_before = test::directory_snapshot(cwd.path());
    // No music: the no-music line.
    const Outcome outcome =
        run_program({"--short-pause", "--no-sound", demo.path().string()}, cwd.path());
    // With no music the show prints its no-music line and ends with exit code 1.
    EXPECT_EQ(outcome.exit_code, 1) << outcome.err;
    EXPECT_NE(outcome.out.find("TUIKEKONE 1.72 ei löydä musiikkia!"), std::string::npos)
        << outcome.out;
    EXPECT_EQ(outcome.err, "");
    EXPECT_EQ(test::directory_snapshot(cwd.path()), cwd_before);
}

}  // namespace
}  // namespace tk
