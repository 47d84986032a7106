// Modules made by people with real trackers, as Debian packages them (tecnoballz-data for
// MODs, pachi-data for S3Ms): every one loads, plays and moves through its order list.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "dos/console.hpp"
#include "music/music.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"

namespace tk::test {
namespace {

namespace fs = std::filesystem;

// Debian's install locations for the two data packages. When a directory is absent, files_in finds
// nothing and the test using it skips.
const fs::path kModDir = "/usr/share/games/tecnoballz/musics";
const fs::path kS3mDir = "/usr/share/pachi/music";
// The one of tecnoballz's ".mod" files that is a FastTracker 2 XM inside.
const char* const kXmInDisguise = "area1-game2.mod";

// Lists the regular files of dir sorted by path, so the files play in a fixed order. A missing or
// unreadable directory sets ec instead of throwing, and the result is an empty list.
std::vector<fs::path> files_in(const fs::path& dir) {
    std::vector<fs::path> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(dir, ec)) {
        if (e.is_regular_file()) out.push_back(e.path());
    }
    std::sort(out.begin(), out.end());
    return out;
}

struct Played {
    int exit_code = 0;  // 0 when the song played
    std::string screen;
    std::vector<std::uint16_t> positions;  // every distinct position seen, in order
    bool sound = false;
};

// Plays one file headless for the given seconds in 20 ms steps and reads music.position() after
// each step. A ProgramExit thrown while loading or playing is caught, and its code is kept along
// with the first text row of the screen, where the error message is shown.
Played play(const fs::path& file, ModulePlayer player, std::uint32_t seconds) {
    HeadlessPlatform p;
    IoStatus io;
    Console console(p, io);
    Played out;
    try {
        Music music(p, console);
        music.start_song(FoundFile{file.filename().string(), file}, player);
        // The position before any time passes is recorded first, so any later change becomes a
        // second element.
        out.positions.push_back(music.position());
        // Twenty seconds gives 1000 steps. Only changes are appended, so a song that never moves
        // keeps a single entry.
        for (std::uint32_t ms = 0; ms < seconds * 1000; ms += 20) {
            p.delay_ms(20);
            std::uint16_t pos = music.position();
            if (pos != out.positions.back()) out.positions.push_back(pos);
        }
        const auto& a = p.audio();
        // Sound means at least one nonzero sample anywhere in the audio the headless platform
        // collected.
        out.sound = std::any_of(a.begin(), a.end(), [](std::int16_t v) { return v != 0; });
        music.shut_down();
    } catch (const ProgramExit& e) {
        out.exit_code = e.code;
        out.screen = p.vga().text.row_text(0);
    }
    return out;
}

TEST(RealModules, TecnoballzMods_PlayAndTheXmAmongThemIsRefused) {
    auto files = files_in(kModDir);
    if (files.empty()) GTEST_SKIP() << "tecnoballz-data is not installed";
    bool saw_xm = false;
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        Played r = play(f, ModulePlayer::mod, 20);
        // Matched by file name alone. saw_xm then shows the disguised file was present in the
        // directory at all.
        if (f.filename() == kXmInDisguise) {
            saw_xm = true;
            EXPECT_EQ(r.exit_code, 1);
            EXPECT_EQ(r.screen, "MIDAS Error: Invalid module file");
        } else {
            EXPECT_EQ(r.exit_code, 0) << r.screen;
            EXPECT_TRUE(r.sound);
            EXPECT_GE(r.positions.size(), 2u) << "no position change in 20 s";
        }
    }
    EXPECT_TRUE(saw_xm);
}

TEST(RealModules, PachiS3ms_PlayAndMoveOn) {
    auto files = files_in(kS3mDir);
    if (files.empty()) GTEST_SKIP() << "pachi-data is not installed";
    for (const auto& f : files) {
        SCOPED_TRACE(f.filename().string());
        Played r = play(f, ModulePlayer::s3m, 20);
        EXPECT_EQ(r.exit_code, 0) << r.screen;
        EXPECT_TRUE(r.sound);
        EXPECT_GE(r.positions.size(), 2u) << "no position change in 20 s";
    }
}

TEST(RealModules, ARealModNamedAsAnS3m_IsRefused) {
    const fs::path f = kModDir / "high-score.mod";
    if (!fs::exists(f)) GTEST_SKIP() << "tecnoballz-data is not installed";
    // The file goes to the S3M player rather than the MOD one, and must be rejected with exit code
    // 1 and the same message as the XM.
    Played r = play(f, ModulePlayer::s3m, 1);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.screen, "MIDAS Error: Invalid module file");
}

}  // namespace
}  // namespace tk::test
