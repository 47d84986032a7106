// The player's failure exit: every way a module file can be refused, and what the user sees.

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <functional>

#include "dos/console.hpp"
#include "music/module_loader.hpp"
#include "music/music.hpp"
#include "picture/screen.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"
#include "support/song_fixtures.hpp"
#include "support/temp_dir.hpp"

#if defined(__SANITIZE_ADDRESS__)
// Detects AddressSanitizer through GCC's macro or Clang's `__has_feature`, and defaults to 0 so
// the `#if` further down always has a value.
#define TK_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TK_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef TK_ADDRESS_SANITIZER
#define TK_ADDRESS_SANITIZER 0
#endif

namespace tk::test {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The well-formed modules that each refusal below starts from and then damages in one way.
Bytes good_mod() {
    return tools::encode_mod(fixture_mod({0, 1}, 2, 1));
}
Bytes good_s3m() {
    return tools::encode_s3m(fixture_s3m({0, 1}, 2, 1, 125));
}

// Drops `remove` bytes from the end; callers keep `remove` within the buffer's size.
Bytes cut(Bytes b, std::size_t remove) {
    b.resize(b.size() - remove);
    return b;
}

// ProTracker's predecessor: 15 samples and no signature.
Bytes soundtracker_mod() {
    Bytes b = good_mod();
    // The signature lies past all 31 sample headers, so erasing it first leaves the offsets used
    // on the next line unchanged.
    b.erase(b.begin() + tools::kModSignatureAt, b.begin() + tools::kModPatternsAt);
    // Behind the 20-byte title, each sample header takes 30 bytes; this keeps the first 15 and
    // removes headers 16 to 31.
    b.erase(b.begin() + 20 + 15 * 30, b.begin() + 20 + 31 * 30);
    return b;
}

// 4000 zero bytes that begin with the XM identification text and the 0x1A byte at offset 37,
// handed to the MOD player.
Bytes xm_header() {
    Bytes b(4000, 0);
    const std::string id = "Extended Module: fixture";
    std::copy(id.begin(), id.end(), b.begin());
    b[37] = 0x1A;
    return b;
}

// A linear congruential generator with a fixed seed, so the "garbage" is the same 6000 bytes on
// every run.
Bytes garbage() {
    Bytes b(6000);
    std::uint32_t x = 12345;
    for (auto& v : b) {
        x = x * 1103515245u + 12345u;
        // Keeps the top byte of each state, since the low bits of such a generator repeat in short
        // cycles.
        v = static_cast<std::uint8_t>(x >> 24);
    }
    return b;
}

// An S3M whose order list is stored as given.
Bytes s3m_with_orders(std::vector<std::uint8_t> orders) {
    return tools::encode_s3m(fixture_s3m(std::move(orders), 2, 1, 125));
}

Bytes with_byte(Bytes b, std::size_t at, std::uint8_t value) {
    b[at] = value;
    return b;
}

// One refused file: a null `bytes` leaves the file unwritten, `error` is the text expected after
// "MIDAS Error: ", and `what` names the test instance.
struct Refusal {
    const char* what;
    const char* file_name;
    std::function<Bytes()> bytes;  // nothing written when empty
    ModulePlayer player;
    const char* error;
};

// Returns the code carried by ProgramExit, or -1 if `f` returns normally; any other exception
// propagates out of the test.
int exit_code_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const ProgramExit& e) {
        return e.code;
    }
    return -1;
}

class MusicRefusal : public ::testing::TestWithParam<Refusal> {};

TEST_P(MusicRefusal, EndsInTextModeWithTheErrorLineAndCode1) {
    const Refusal& r = GetParam();
    TempDir dir;
    if (r.bytes) dir.write(r.file_name, r.bytes());
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    // Switches to graphics first, so the check for text mode shows that the failure path switched
    // back.
    set_graphics_mode(p);
    FoundFile file{r.file_name, dir / r.file_name};
    EXPECT_EQ(exit_code_of([&] { music.start_song(file, r.player); }), 1);
    EXPECT_EQ(p.vga().mode, VideoMode::text);
    EXPECT_EQ(p.vga().text.row_text(0), std::string("MIDAS Error: ") + r.error);
    EXPECT_EQ(p.vga().text.row_text(1), "");
    // One English line for the user that names the file.
    ASSERT_EQ(p.reports().size(), 1u);
    // `rfind` with a start position of 0 only matches at the front, so this checks that the report
    // starts with the file name and ": ".
    EXPECT_EQ(p.reports()[0].rfind(r.file_name + std::string(": "), 0), 0u) << p.reports()[0];
    if (r.bytes == nullptr) {
        EXPECT_EQ(p.reports()[0], r.file_name + std::string(": No such file or directory"));
    }
    // A refused file must not leave the audio device open.
    EXPECT_FALSE(p.audio_open());
    music.shut_down();  // what the way out may still do: nothing more
}

const char* const kInvalid = "Invalid module file";
const char* const kShort = "Unexpected end of file";

// The last argument names each instance after its `what` field.
INSTANTIATE_TEST_SUITE_P(
    Files, MusicRefusal,
    ::testing::Values(
        Refusal{"missing", "GONE.S3M", nullptr, ModulePlayer::s3m, "File does not exist"},
        Refusal{"empty_s3m", "EMPTY.S3M", [] { return Bytes{}; }, ModulePlayer::s3m, kInvalid},
        Refusal{"empty_mod", "EMPTY.MOD", [] { return Bytes{}; }, ModulePlayer::mod, kInvalid},
        Refusal{"garbage_s3m", "NOISE.S3M", garbage, ModulePlayer::s3m, kInvalid},
        Refusal{"garbage_mod", "NOISE.MOD", garbage, ModulePlayer::mod, kInvalid},
        Refusal{"mod_as_s3m", "SONG.S3M", good_mod, ModulePlayer::s3m, kInvalid},
        Refusal{"s3m_as_mod", "SONG.MOD", good_s3m, ModulePlayer::mod, kInvalid},
        Refusal{"xm_as_mod", "SONG.MOD", xm_header, ModulePlayer::mod, kInvalid},
        Refusal{"soundtracker", "OLD.MOD", soundtracker_mod, ModulePlayer::mod, kInvalid},
        Refusal{"no_song", "SONG.MOD",
                [] { return with_byte(good_mod(), tools::kModSongLengthAt, 0); }, ModulePlayer::mod,
                kInvalid},
        Refusal{"s3m_wrong_type", "SONG.S3M",
                [] { return with_byte(good_s3m(), tools::kS3mTypeAt, 17); }, ModulePlayer::s3m,
                kInvalid},
        // Nothing to play: the song would never make a sound nor move on.
        Refusal{"s3m_end_of_song_first", "SONG.S3M",
                [] {
                    // The end-of-song marker comes first, so the orders 0 and 1 after it are never
                    // reached.
                    return s3m_with_orders({tools::kS3mEndOrder, 0, 1});
                },
                ModulePlayer::s3m, kInvalid},
        Refusal{"s3m_end_after_skips", "SONG.S3M",
                [] {
                    return s3m_with_orders(
                        {tools::kS3mSkipOrder, tools::kS3mSkipOrder, tools::kS3mEndOrder, 0});
                },
                ModulePlayer::s3m, kInvalid},
        Refusal{"s3m_only_skips", "SONG.S3M",
                [] {
                    return s3m_with_orders({tools::kS3mSkipOrder, tools::kS3mSkipOrder});
                },
                ModulePlayer::s3m, kInvalid},
        Refusal{"s3m_no_orders", "SONG.S3M",
                [] { return with_byte(with_byte(good_s3m(), 32, 0), 33, 0); }, ModulePlayer::s3m,
                kInvalid},
        Refusal{"mod_short_header", "SONG.MOD",
                [] { return cut(good_mod(), good_mod().size() - 1000); }, ModulePlayer::mod,
                kInvalid},
        Refusal{"mod_cut_in_patterns", "SONG.MOD",
                [] {
                    Bytes b = good_mod();
                    // 64 rows of 16 bytes (four channels of four-byte cells) is one whole pattern,
                    // so the file ends 5 bytes into the second pattern.
                    b.resize(tools::kModPatternsAt + 64 * 16 + 5);
                    return b;
                },
                ModulePlayer::mod, kShort},
        Refusal{"mod_cut_in_samples", "SONG.MOD", [] { return cut(good_mod(), 1); },
                ModulePlayer::mod, kShort},
        Refusal{"s3m_cut_in_header", "SONG.S3M",
                [] { return cut(good_s3m(), good_s3m().size() - 60); }, ModulePlayer::s3m, kShort},
        Refusal{"s3m_cut_in_samples", "SONG.S3M", [] { return cut(good_s3m(), 1); },
                ModulePlayer::s3m, kShort},
        Refusal{"s3m_cut_in_patterns", "SONG.S3M",
                [] {
                    Bytes b = good_s3m();
                    // Two orders, one instrument: pattern 1's parapointer is at 102.
                    const std::size_t pattern1 = 16u * (b[102] | b[103] << 8);
                    b.resize(pattern1 + 10);
                    return b;
                },
                ModulePlayer::s3m, kShort}),
    [](const auto& info) { return std::string(info.param.what); });

// A file of `size` bytes that takes no room on the disk.
void write_sparse(const TempDir& dir, const char* name, std::uint64_t size) {
    // Growing an empty file with resize_file gives the requested size without writing data blocks.
    std::filesystem::resize_file(dir.write(name, ""), size);
}

struct Started {
    int exit_code;
    std::string line;
};

// Runs one start on a fresh platform and gives back the exit code and the top text row; the mode
// and audio checks run each time it is called.
Started start_song_from(const std::filesystem::path& dir, const char* name, ModulePlayer player) {
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    set_graphics_mode(p);
    const int code = exit_code_of([&] { music.start_song(FoundFile{name, dir / name}, player); });
    EXPECT_EQ(p.vga().mode, VideoMode::text);
    EXPECT_FALSE(p.audio_open());
    return {code, p.vga().text.row_text(0)};
}

// Far larger than any MOD or S3M can be: refused before it is read, as the player refuses
// a module that does not fit in memory. A file of exactly the bound is read and judged.
TEST(MusicRefusal, AFileLargerThanAnyModuleDoesNotFitInMemory) {
    constexpr std::uint64_t kThreeGiB = std::uint64_t{3} << 30;
    for (auto [name, player] :
         {std::pair{"HUGE.S3M", ModulePlayer::s3m}, std::pair{"HUGE.MOD", ModulePlayer::mod}}) {
        // One byte over the bound and 3 GiB are refused by size alone; a sparse file of exactly
        // the bound reads as all zeros and fails as an invalid module.
        for (std::uint64_t size : {kMaxModuleBytes + 1, kThreeGiB, kMaxModuleBytes}) {
            SCOPED_TRACE(std::string(name) + " of " + std::to_string(size) + " bytes");
            TempDir dir;
            write_sparse(dir, name, size);
            const Started started = start_song_from(dir.path(), name, player);
            EXPECT_EQ(started.exit_code, 1);
            EXPECT_EQ(started.line, size > kMaxModuleBytes
                                        ? "MIDAS Error: Out of conventional memory"
                                        : "MIDAS Error: Invalid module file");
        }
    }
}

// Any allocation that fails while a module is loaded takes the same way out: a child process
// whose address space has too little room left for a module the size of the bound.
TEST(MusicRefusal, AnAllocationFailureWhileLoadingDoesNotFitInMemory) {
#if TK_ADDRESS_SANITIZER
    GTEST_SKIP() << "AddressSanitizer's own reservations do not take an address-space limit";
#endif
    TempDir dir;
    write_sparse(dir, "BIG.S3M", kMaxModuleBytes);
    // The pipe carries the child's outcome back, and the fork keeps the address-space limit out of
    // the test process.
    int report[2];
    ASSERT_EQ(::pipe(report), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::close(report[0]);
        std::string said = "no limit set";
        long pages = 0;
        // The first field of statm is the process's total size in pages; if it cannot be read,
        // pages stays 0 and no limit is set.
        if (std::FILE* statm = std::fopen("/proc/self/statm", "r")) {
            if (std::fscanf(statm, "%ld", &pages) != 1) pages = 0;
            std::fclose(statm);
        }
        const rlim_t in_use = rlim_t(pages) * rlim_t(::sysconf(_SC_PAGESIZE));
        // Soft and hard limits are both the current size plus 16 MiB.
        const rlimit limit{in_use + (rlim_t{16} << 20), in_use + (rlim_t{16} << 20)};
        // If no limit is set, the child reports "no limit set", which fails the comparison in the
        // parent.
        if (pages > 0 && ::setrlimit(RLIMIT_AS, &limit) == 0) {
            try {
                HeadlessPlatform p;
                IoStatus io;
                Console console(p, io);
                Music music(p, console);
                const int code = exit_code_of([&] {
                    music.start_song(FoundFile{"BIG.S3M", dir / "BIG.S3M"}, ModulePlayer::s3m);
                });
                said = std::to_string(code) + " " + p.vga().text.row_text(0);
            } catch (const std::bad_alloc&) {
                said = "std::bad_alloc";
            }
        }
        // `_exit` ends the child without running the parent's test teardown or exit handlers; exit
        // code 2 flags a failed write.
        if (::write(report[1], said.data(), said.size()) < 0) ::_exit(2);
        ::_exit(0);
    }
    ::close(report[1]);
    std::string said;
    char buffer[256];
    // Reads until end of file, which comes once the child exits, since the parent closed its own
    // write end first.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) said.append(buffer, n);
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // A child that crashed or reported a failed write shows here as a status other than a normal
    // exit with 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(said, "1 MIDAS Error: Out of conventional memory");
}

TEST(MusicShutDown, StopsTheSoundAndASecondCallDoesNothing) {
    TempDir dir;
    dir.write("SONG.MOD", good_mod());
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    music.start_song(FoundFile{"SONG.MOD", dir / "SONG.MOD"}, ModulePlayer::mod);
    EXPECT_TRUE(p.audio_open());
    p.delay_ms(50);
    // The headless platform accumulates every rendered sample, so an unchanged size after
    // shut_down means rendering stopped.
    const std::size_t rendered = p.audio().size();
    EXPECT_GT(rendered, 0u);
    music.shut_down();
    EXPECT_FALSE(p.audio_open());
    p.delay_ms(50);
    EXPECT_EQ(p.audio().size(), rendered);
    // A second shut_down has nothing left to close and must not fail.
    music.shut_down();
    EXPECT_FALSE(p.audio_open());
}

// Closing without a song never opens audio and writes no error line.
TEST(MusicShutDown, WithoutASongOnlyCloses) {
    TempDir dir;
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Music music(p, console);
    music.shut_down();
    music.shut_down();
    EXPECT_FALSE(p.audio_open());
    EXPECT_EQ(p.vga().text.row_text(0), "");
}

}  // namespace
}  // namespace tk::test
