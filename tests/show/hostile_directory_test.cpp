// A demo directory nobody planned for: empty, huge, foreign and unreadable pictures, a FIFO,
// links to nowhere, to a device and to themselves, names with spaces, control characters
// and bytes that are not UTF-8, a 255-byte name, and a closing text of 10 MB of binary.
// The show must run to its end with the right exit code, leave the directory as it was
// (but for a new description file) and put no raw control byte on the terminal.

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "pcx_writer.hpp"
#include "platform/headless/headless_platform.hpp"
#include "show/show.hpp"
#include "support/child_process.hpp"
#include "support/directory_snapshot.hpp"
#include "support/pictures.hpp"
#include "support/show_run.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace tk {
namespace {

constexpr std::size_t kHugeSize = 10u << 20;
const std::string kLongName = std::string(251, 'l') + ".pcx";  // 255 bytes, the most allowed
constexpr const char* kTextEnd = "\r\n\r\nTHE END";

// A fixed stream of bytes (SplitMix64), the same on every run.
class Bytes {
  public:
    explicit Bytes(std::uint64_t seed) : state_(seed) {}
    std::uint8_t next() {
        if (left_ == 0) {
            std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
            z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
            z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
            word_ = z ^ (z >> 31);
            left_ = 8;
        }
        --left_;
        const auto b = static_cast<std::uint8_t>(word_);
        word_ >>= 8;
        return b;
    }
    std::string take(std::size_t n) {
        std::string s(n, '\0');
        for (char& c : s) c = static_cast<char>(next());
        return s;
    }

  private:
    std::uint64_t state_;
    std::uint64_t word_ = 0;
    int left_ = 0;
};

// A 640x480 16-colour picture as paint programs wrote them: four bit planes of 80 bytes per
// row and the colours in the header, no 256-colour table at the end.
std::string sixteen_colour_pcx() {
    std::string f(128, '\0');
    auto put16 = [&](std::size_t at, int v) {
        f[at] = static_cast<char>(v & 0xFF);
        f[at + 1] = static_cast<char>(v >> 8);
    };
    f[0] = 0x0A;
    f[1] = 5;  // version
    f[2] = 1;  // run-length coded
    f[3] = 1;  // bits per pixel and plane
    put16(8, 639);
    put16(10, 479);
    put16(12, 96);
    put16(14, 96);
    for (int i = 0; i < 48; ++i) f[16 + i] = static_cast<char>(i * 5);
    f[65] = 4;  // planes
    put16(66, 80);
    put16(68, 1);
    for (int row = 0; row < 480; ++row) {
        for (int plane = 0; plane < 4; ++plane) {
            const auto v = static_cast<std::uint8_t>(row * (plane + 1));
            for (int left = 80; left > 0; left -= 63) {
                f += static_cast<char>(0xC0 | std::min(left, 63));
                f += static_cast<char>(v);
            }
        }
    }
    return f;
}

struct HostileDirectory {
    bool unreadable_picture = false;
    bool current_description = false;
};

// Fills `dir` with the hostile material and a fast song (one picture each 640 ms).
void make_hostile_directory(const test::TempDir& dir, HostileDirectory what) {
    // Others must get in: some runs go without root's rights.
    ::chmod(dir.path().c_str(), 0777);
    test::write_fast_mod(dir, "\xFE song \xFF.mod", 3);
    // The keywords put the effects to work on what these load.
    dir.write("vilkku0.pcx", "");
    Bytes noise(1);
    // The PCX mark first, so that the run-length decoder chews on the noise.
    dir.write("plasma noise.pcx", "\x0A" + noise.take(kHugeSize - 1));
    dir.write("liukuu16.pcx", sixteen_colour_pcx());
    dir.write("pyörii  my holiday  .pcx", test::fixture_pcx(2));
    dir.write("\xFF\xFE.pcx", test::fixture_pcx(1));
    dir.write(kLongName, "\x01" + noise.take(64000 + 768));  // raw variant
    dir.write("\x1B[2J\nclear.pcx", test::fixture_pcx(3));
    // None of these is an ordinary file; reading the first two would never end.
    ::mkfifo((dir / "X.PCX").c_str(), 0644);
    std::filesystem::create_symlink("NOWHERE.PCX", dir / "Y.PCX");
    std::filesystem::create_symlink("/dev/zero", dir / "ZERO.PCX");
    std::filesystem::create_symlink("LOOP.PCX", dir / "LOOP.PCX");
    std::filesystem::create_directory(dir / "FOLDER.PCX");
    if (what.unreadable_picture) {
        auto locked = dir.write("LOCKED.PCX", test::fixture_pcx(3));
        ::chmod(locked.c_str(), 0000);
    }
    // Every byte value but Ctrl-Z, which would end the text at once.
    std::string text = Bytes(2).take(kHugeSize);
    std::replace(text.begin(), text.end(), '\x1A', '\x9A');
    dir.write("BINARY.TXT", text + kTextEnd);
    if (what.current_description) dir.write("file_id.diz", "A hostile demo\r\n");
}

// As the directory search gives them: code page 437, upper case, '_' for what is not UTF-8.
const std::set<std::string> kShownNames = {"VILKKU0.PCX",
                                           "PLASMA NOISE.PCX",
                                           "LIUKUU16.PCX",
                                           "PY\x99RII  MY HOLIDAY  .PCX",
                                           "__.PCX",
                                           "\x1B[2J\nCLEAR.PCX",
                                           std::string(251, 'L') + ".PCX"};

test::DirectorySnapshot without_description(test::DirectorySnapshot s) {
    s.entries.erase("file_id.diz");
    return s;
}

// Empty when `out` would reach a terminal as plain text: no control byte but the line
// feed, an escape only to start a colour sequence, no DEL and no C1 control in UTF-8.
std::string raw_control_in(const std::string& out, bool colour_sequences) {
    for (std::size_t i = 0; i < out.size(); ++i) {
        const auto b = static_cast<std::uint8_t>(out[i]);
        if (b == 0x1B && colour_sequences && i + 1 < out.size() && out[i + 1] == '[') {
            std::size_t j = i + 2;
            while (j < out.size() &&
                   (std::isdigit(static_cast<unsigned char>(out[j])) || out[j] == ';'))
                ++j;
            if (j < out.size() && out[j] == 'm') {
                i = j;
                continue;
            }
        }
        const bool c1 = b == 0xC2 && i + 1 < out.size() &&
                        static_cast<std::uint8_t>(out[i + 1]) >= 0x80 &&
                        static_cast<std::uint8_t>(out[i + 1]) <= 0x9F;
        if ((b < 0x20 && b != '\n') || b == 0x7F || c1) {
            return "byte " + std::to_string(b) + " at " + std::to_string(i);
        }
    }
    return {};
}

std::string last_line(const std::string& out) {
    std::string s = out;
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s.substr(s.rfind('\n') + 1);
}

TEST(HostileDirectory, TheShowRunsToItsEndAndTypesTheWholeBinaryText) {
    test::TempDir dir;
    make_hostile_directory(dir, {});
    const test::DirectorySnapshot before = test::directory_snapshot(dir.path());

    HeadlessPlatform platform;
    platform.keep_audio(false);
    test::PictureLog log;
    ShowOptions options;
    options.observer = &log;
    // No name is typed: Enter alone answers the prompt for the new description file.
    EXPECT_EQ(run_show(platform, dir.path(), options), 0);

    std::set<std::string> shown;
    std::set<int> kinds;
    for (const auto& p : log.pictures) {
        shown.insert(p.name);
        kinds.insert(p.kind);
        EXPECT_GE(p.frames, 1u) << p.name;
    }
    EXPECT_EQ(shown, kShownNames);
    EXPECT_EQ(kinds, (std::set<int>{0, 1, 2, 3, 4}));
    EXPECT_EQ(log.pictures.size(), kShownNames.size());

    const TextScreen& text = platform.vga().text;
    EXPECT_EQ(raw_control_in(text.to_utf8(), false), "");
    EXPECT_EQ(raw_control_in(text.to_ansi(), true), "");
    // All of the 10 MB went through the console, up to the last line.
    EXPECT_EQ(last_line(text.to_utf8()), "THE END");
    const std::string typed = dir.read("BINARY.TXT");
    EXPECT_EQ(platform.bells(), std::count(typed.begin(), typed.end(), '\x07'));

    const test::DirectorySnapshot after = test::directory_snapshot(dir.path());
    EXPECT_EQ(without_description(after), before);
    EXPECT_TRUE(after.entries.contains("file_id.diz"));
    EXPECT_NE(dir.read("file_id.diz").find("\r\n   \r\n"), std::string::npos);
}

// A picture that cannot be opened leaves "file not open" pending (its closing comes after
// the failed opening): the later pictures load as empty ones, and the closing text's opening
// takes the I/O error stop with code 103.
TEST(HostileDirectory, AnUnreadablePictureEndsTheShowWithTheIoErrorStop) {
    test::TempDir dir;
    make_hostile_directory(dir, {.unreadable_picture = true});
    const test::DirectorySnapshot before = test::directory_snapshot(dir.path());

    auto [code, out] = test::run_unprivileged([&](int& exit_code) {
        HeadlessPlatform platform;
        platform.keep_audio(false);
        test::PictureLog log;
        ShowOptions options;
        options.observer = &log;
        exit_code = run_show(platform, dir.path(), options);
        return std::to_string(log.pictures.size()) + "\n" + platform.vga().text.to_ansi();
    });
    EXPECT_EQ(code, 103);
    const std::size_t first_line_end = out.find('\n');
    EXPECT_EQ(out.substr(0, first_line_end), std::to_string(kShownNames.size() + 1));
    const std::string screen = out.substr(first_line_end + 1);
    EXPECT_EQ(raw_control_in(screen, true), "");
    EXPECT_NE(screen.find("Runtime error 103 at 0000:0240."), std::string::npos) << screen;
    EXPECT_EQ(without_description(test::directory_snapshot(dir.path())), before);
}

// The built program in `dir` on SDL's offscreen driver, with nothing on standard input; the
// raw wait status, or nothing when it had to be killed.
struct ProgramRun {
    std::optional<int> status;
    std::string out;
    std::string err;
};

ProgramRun run_program(const test::TempDir& dir, test::RunAs run_as) {
    // The unprivileged user may not reach the build tree (a home of mode 0700).
    const std::string program = run_as == test::RunAs::unprivileged
                                    ? test::reachable_copy(TK_SHOW_BINARY).string()
                                    : TK_SHOW_BINARY;
    test::ChildProcess child({program}, dir.path(),
                             {{"SDL_VIDEODRIVER", "offscreen"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"TUIKEKONE_NO_HOLD", "1"},
                              {"TUIKEKONE_FULLSCREEN", std::nullopt},
                              {"TUIKEKONE_AUDIO", std::nullopt},
                              {"VUOLASKA.TEXT", std::nullopt}},
                             run_as);
    child.close_input();
    // A guard against a hang; it measures nothing.
    const std::optional<int> status = child.wait_status(std::chrono::seconds(60));
    return {status, child.out(), child.err()};
}

// The window's prompt for a demo's name would wait for a key that the offscreen driver
// never delivers, so these directories bring a description file of their own.
TEST(HostileDirectory, TheProgramRunsTheShowToItsEndWithoutTouchingTheDirectory) {
    test::TempDir dir;
    make_hostile_directory(dir, {.current_description = true});
    const test::DirectorySnapshot before = test::directory_snapshot(dir.path());

    const ProgramRun run = run_program(dir, test::RunAs::caller);
    ASSERT_TRUE(run.status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*run.status)) << "killed by signal " << WTERMSIG(*run.status);
    EXPECT_EQ(WEXITSTATUS(*run.status), 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(raw_control_in(run.out, false), "");
    EXPECT_EQ(last_line(run.out), "THE END");
    EXPECT_EQ(test::directory_snapshot(dir.path()), before);
}

TEST(HostileDirectory, TheProgramStopsAtTheUnreadablePictureWithItsErrorNumber) {
    test::TempDir dir;
    make_hostile_directory(dir, {.unreadable_picture = true, .current_description = true});
    const test::DirectorySnapshot before = test::directory_snapshot(dir.path());

    const ProgramRun run = run_program(dir, test::RunAs::unprivileged);
    ASSERT_TRUE(run.status) << "the program did not end";
    ASSERT_TRUE(WIFEXITED(*run.status)) << "killed by signal " << WTERMSIG(*run.status);
    EXPECT_EQ(WEXITSTATUS(*run.status), 103) << run.err;
    EXPECT_EQ(run.out, "Runtime error 103 at 0000:0240.\n");
    // The English line names the file that began the trouble.
    EXPECT_EQ(run.err, "tuikekone: LOCKED.PCX: Permission denied\n");
    EXPECT_EQ(test::directory_snapshot(dir.path()), before);
}

}  // namespace
}  // namespace tk
