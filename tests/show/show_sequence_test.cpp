/*
 * Runs the show on the headless platform against small temporary directories and checks each stage
 * of its sequence: the no-music stop and its pause, picture order and timing against the song's
 * order changes, the choice of music file, the closing text, and the I/O error stops. Each test
 * fills a directory, calls run_show, then reads the platform's clock, text screen, refresh
 * callbacks or a PictureLog observer. kNoDiz is passed to nearly every run, and the tests that
 * drop rights go through run_unprivileged with a directory opened to others first.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "pcx_writer.hpp"
#include "platform/cp437.hpp"
#include "platform/headless/headless_platform.hpp"
#include "s3m_writer.hpp"
#include "show/show.hpp"
#include "support/pictures.hpp"
#include "support/show_run.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace tk {
namespace {

// Options with skip_description_file set, so these runs leave the description file out and need no
// answer to a prompt.
constexpr ShowOptions kNoDiz{.skip_description_file = true};

struct NoMusicCase {
    // Each case is run with only this variable set, or with it left unset, and names the pause
    // that follows the no-music line.
    const char* value;  // nullptr: the variable is not set
    Ticks pause_ms;
};

// Google Test calls this to name a case in its output: the value in quotes, or "unset".
void PrintTo(const NoMusicCase& c, std::ostream* os) {
    *os << (c.value ? "\"" + std::string(c.value) + "\"" : "unset");
}

class NoMusic : public ::testing::TestWithParam<NoMusicCase> {};

TEST_P(NoMusic, ShowsTheLineInLightRedPausesAndEndsWithCode1) {
    test::TempDir dir;
    dir.write("PIC.PCX", test::fixture_pcx(1));
    HeadlessPlatform platform;
    // Only a non-null value is set, so the nullptr case checks the program's default with no
    // variable at all.
    if (GetParam().value) platform.set_environment("VUOLASKA.TEXT", GetParam().value);
    int code = run_show(platform, dir.path(), kNoDiz);
    EXPECT_EQ(code, 1);
    const Vga& vga = platform.vga();
    EXPECT_EQ(vga.mode, VideoMode::text);
    // The directory holds a picture but no song, so the show stops at its first step; the row is
    // compared as code page 437 bytes, the UTF-8 form below.
    EXPECT_EQ(vga.text.row_text(0), cp437::text("TUIKEKONE 1.72 ei löydä musiikkia!"));
    EXPECT_EQ(vga.text.cell(0, 0).attribute & 0x0F, 12);
    EXPECT_EQ(vga.text.to_utf8(), "TUIKEKONE 1.72 ei löydä musiikkia!\n");
    // The pause is the only time that passes: 3000 ms gives 3000 * kTicksPerMs on the clock.
    EXPECT_EQ(platform.now(), GetParam().pause_ms * kTicksPerMs);
    EXPECT_FALSE(platform.audio_open());
}

// Only the exact value "OFF" shortens the pause to 1000 ms; other case, surrounding spaces, a
// suffix or an empty value all keep 3000.
INSTANTIATE_TEST_SUITE_P(PauseByVuolaskaText, NoMusic,
                         ::testing::Values(NoMusicCase{nullptr, 3000}, NoMusicCase{"OFF", 1000},
                                           NoMusicCase{"off", 3000}, NoMusicCase{"Off", 3000},
                                           NoMusicCase{" OFF", 3000}, NoMusicCase{"OFF ", 3000},
                                           NoMusicCase{"OFFX", 3000}, NoMusicCase{"", 3000}));

// The empty directory has no music, so the run ends with code 1 after the short pause.
TEST(ShowSequence, TheShortPauseCanBeAskedForWithoutTheEnvironment) {
    test::TempDir dir;
    HeadlessPlatform platform;
    EXPECT_EQ(run_show(platform, dir.path(), {.skip_description_file = true, .short_pause = true}),
              1);
    EXPECT_EQ(platform.now(), 1000 * kTicksPerMs);
}

TEST(ShowSequence, PicturesAreShownInDirectoryOrderSkippingHiddenFilesAndDirectories) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 8);
    for (const char* n : {"kuva.pcx", "LOGO.PCX", "title.pcx", "b.pcx", "PIC1.PCX"}) {
        // Each fixture is seeded by the first byte of its name, so each of the five pictures
        // differs.
        dir.write(n, test::fixture_pcx(static_cast<std::uint8_t>(n[0])));
    }
    // A dot-name and a directory that match the pattern are both expected to be left out: the
    // count below stays 5.
    dir.write(".hidden.pcx", test::fixture_pcx(3));
    std::filesystem::create_directory(dir / "FOLDER.PCX");
    HeadlessPlatform platform;
    test::PictureLog log;
    ShowOptions options = kNoDiz;
    options.observer = &log;
    EXPECT_EQ(run_show(platform, dir.path(), options), 0);

    std::vector<std::string> shown;
    for (const auto& p : log.pictures) shown.push_back(p.name);
    // Order comes from the directory listing, not from sorting by name.
    EXPECT_EQ(shown, test::pcx_names_in_listing_order(dir.path()));
    EXPECT_EQ(shown.size(), 5u);
    // Each picture lasts exactly one song position, the next starting where it left off.
    for (std::size_t i = 0; i < log.pictures.size(); ++i) {
        // Picture i starts at song position i; the song's 8 positions are more than the 5
        // pictures.
        EXPECT_EQ(log.pictures[i].start_position, i);
        EXPECT_GE(log.pictures[i].frames, 1u);
    }
    EXPECT_EQ(platform.vga().text.row_text(0), "made with TUIKEKONE 1.72 by VIRNA/ORV");
    // Attribute 11 is light cyan in the standard text colours, 12 above light red, 7 below light
    // grey.
    EXPECT_EQ(platform.vga().text.cell(0, 0).attribute & 0x0F, 11);
    EXPECT_FALSE(platform.audio_open());
}

struct ClosingCase {
    const char* name;
    std::string text;
    // Only rows 0 to rows.size() - 1 are checked, with the next row expected to be blank.
    std::vector<std::string> rows;  // the text screen's rows afterwards
};

void PrintTo(const ClosingCase& c, std::ostream* os) {
    *os << c.name;
}

class ClosingText : public ::testing::TestWithParam<ClosingCase> {};

TEST_P(ClosingText, IsTypedOutInLightGreyUpToCtrlZ) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 2);
    dir.write("END.TXT", GetParam().text);
    HeadlessPlatform platform;
    EXPECT_EQ(run_show(platform, dir.path(), kNoDiz), 0);
    const TextScreen& t = platform.vga().text;
    for (std::size_t r = 0; r < GetParam().rows.size(); ++r) {
        EXPECT_EQ(t.row_text(static_cast<int>(r)), GetParam().rows[r]) << r;
    }
    // The row after the last expected one must be empty, so nothing past Ctrl-Z or the text's end
    // is shown.
    EXPECT_EQ(t.row_text(static_cast<int>(GetParam().rows.size())), "");
    // With an empty text no row is typed, so there is no cell colour to check.
    if (!GetParam().rows.empty()) {
        EXPECT_EQ(t.cell(0, 0).attribute & 0x0F, 7);
    }
}

// Control codes act as on a console: in "ab\bX\tz\rY" the backspace puts X over b, the tab stays
// in the cell, and the carriage return puts Y over a, giving "YX\tz". A lone line feed moves down
// without going to column 0, so "cd" starts at column 2.
INSTANTIATE_TEST_SUITE_P(
    Texts, ClosingText,
    ::testing::Values(ClosingCase{"CtrlZ", "first\r\nsecond\x1Ahidden\r\n", {"first", "second"}},
                      ClosingCase{"Empty", "", {}},
                      ClosingCase{"NoFinalLineEnd", "a\r\nb\r\nc", {"a", "b", "c"}},
                      ClosingCase{"ControlCodes", "ab\bX\tz\rY", {"YX\tz"}},
                      ClosingCase{"LoneLineFeed", "ab\ncd", {"ab", "  cd"}}),
    [](const auto& info) { return std::string(info.param.name); });

// Which music file the show plays shows in whether it fails: every candidate but one is
// garbage, which the player refuses with "MIDAS Error: Invalid module file".
struct MusicChoiceCase {
    const char* name;
    std::vector<std::string> s3m, mod;  // names in the directory
    // The named file, found by first_listed, is overwritten with a real song; every other
    // candidate stays the text "not a module".
    bool first_s3m_valid;               // else the first MOD (by listing order) is valid
    int expected_exit;
};

void PrintTo(const MusicChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

class MusicChoice : public ::testing::TestWithParam<MusicChoiceCase> {};

// Takes the first match of `pattern` from the directory search as the show would see it, or an
// empty name when nothing matches.
std::string first_listed(const std::filesystem::path& dir, std::string_view pattern) {
    DirectorySearch search{Directory(dir), pattern};
    auto found = search.next();
    return found ? found->path.filename().string() : "";
}

TEST_P(MusicChoice, TheFirstS3mInDirectoryOrderElseTheFirstMod) {
    const MusicChoiceCase& c = GetParam();
    test::TempDir dir;
    for (const std::string& n : c.s3m) dir.write(n, "not a module");
    for (const std::string& n : c.mod) dir.write(n, "not a module");
    // The case's flag picks which listing supplies the one valid file, so a case can make a MOD
    // valid while an S3M is present.
    std::string chosen = first_listed(dir.path(), c.first_s3m_valid ? "*.S3M" : "*.MOD");
    ASSERT_FALSE(chosen.empty());
    if (c.first_s3m_valid) {
        test::write_fast_s3m(dir, chosen, 2);
    } else {
        test::write_fast_mod(dir, chosen, 2);
    }
    HeadlessPlatform platform;
    EXPECT_EQ(run_show(platform, dir.path(), kNoDiz), c.expected_exit);
    // Exit code 1 means the show opened a garbage candidate: in ModIsNotLookedAtWhenThereIsAnS3m
    // the valid MOD is passed over for the invalid S3M.
    if (c.expected_exit == 1) {
        EXPECT_EQ(platform.vga().text.row_text(0), "MIDAS Error: Invalid module file");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Directories, MusicChoice,
    ::testing::Values(
        MusicChoiceCase{"S3mBeforeMod", {"b.s3m"}, {"a.mod", "c.mod"}, true, 0},
        MusicChoiceCase{"ModIsNotLookedAtWhenThereIsAnS3m", {"b.s3m"}, {"a.mod"}, false, 1},
        MusicChoiceCase{"FirstOfSeveralS3ms", {"x.s3m", "y.S3M", "z.s3m", "w.s3m"}, {}, true, 0},
        MusicChoiceCase{"FirstOfSeveralMods", {}, {"x.mod", "y.MOD", "z.mod", "w.mod"}, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ShowSequence, EachPictureEndsAtTheFirstRetraceAtOrAfterItsOrderChange) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 8);
    for (const char* n : {"MITÄÄN1.PCX", "MITÄÄN2.PCX", "MITÄÄN3.PCX", "MITÄÄN4.PCX"}) {
        dir.write(n, test::fixture_pcx(2));
    }
    HeadlessPlatform platform;
    test::PictureLog log;
    ShowOptions options = kNoDiz;
    options.observer = &log;
    ASSERT_EQ(run_show(platform, dir.path(), options), 0);
    ASSERT_EQ(log.pictures.size(), 4u);

    // The song's order changes, in frames of sound: the first position is one tick longer
    // (its tempo command takes effect from the second tick), the others 64 rows of 441.
    auto change_frame = [](int k) { return std::uint64_t{28665} + std::uint64_t(k - 1) * 28224; };
    // Converts ticks on the platform clock to sound frames, truncating.
    auto frames_at = [](Ticks t) { return t * kAudioRate / kTicksPerSecond; };
    for (int k = 1; k <= 4; ++k) {
        Ticks ended = log.pictures[k - 1].ended;
        // A picture ends only on a retrace, and on the first one whose time reaches the order
        // change: the retrace before it is still short of it.
        EXPECT_EQ(ended % kTicksPerRefresh, 0u);
        EXPECT_GE(frames_at(ended), change_frame(k)) << k;
        EXPECT_LT(frames_at(ended - kTicksPerRefresh), change_frame(k)) << k;
        if (k < 4) {
            // The next picture's first frame begins two retraces later: after the blackout
            // and after the palette.
            EXPECT_EQ(log.pictures[k].started, ended + 2 * kTicksPerRefresh);
            EXPECT_EQ(log.pictures[k].start_position, k);
        }
    }
}

TEST(ShowSequence, TheFirstPictureOfASongStartingWithSkipMarkersLastsItsWholeFirstPosition) {
    test::TempDir dir;
    // The two skip markers at entries 0 and 1 make entry 2 the first one heard, so the first
    // picture starts at position 2.
    test::write_fast_s3m(dir, "SONG.S3M", {tools::kS3mSkipOrder, tools::kS3mSkipOrder, 0, 1, 2});
    dir.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    dir.write("MITÄÄN2.PCX", test::fixture_pcx(2));
    HeadlessPlatform platform;
    test::PictureLog log;
    ShowOptions options = kNoDiz;
    options.observer = &log;
    ASSERT_EQ(run_show(platform, dir.path(), options), 0);
    ASSERT_EQ(log.pictures.size(), 2u);

    // The song is heard at entry 2 from its first frame and at entry 3 from 64 rows of 441
    // frames on; the first picture ends at the first retrace at or after that.
    constexpr std::uint64_t kChange = 64 * 441;
    auto frames_at = [](Ticks t) { return t * kAudioRate / kTicksPerSecond; };
    EXPECT_EQ(log.pictures[0].start_position, 2);
    const Ticks ended = log.pictures[0].ended;
    EXPECT_GE(frames_at(ended), kChange);
    EXPECT_LT(frames_at(ended - kTicksPerRefresh), kChange);
    EXPECT_EQ(log.pictures[1].start_position, 3);
}

TEST(ShowSequence, AClosingTextThatCannotBeOpenedTakesTheIoErrorStop) {
    test::TempDir dir;
    ::chmod(dir.path().c_str(), 0777);
    test::write_fast_mod(dir, "SONG.MOD", 2);
    auto text = dir.write("LOCKED.TXT", "secret");
    ::chmod(text.c_str(), 0000);
    // The lambda runs without root's rights, where mode 0000 refuses the open; it reports the exit
    // code through exit_code and returns the screen text.
    auto [code, screen] = test::run_unprivileged([&](int& exit_code) {
        HeadlessPlatform platform;
        exit_code = run_show(platform, dir.path(), kNoDiz);
        return platform.vga().text.to_utf8();
    });
    EXPECT_EQ(code, 5);
    // rfind at position 0 checks that the screen begins with the message; the address after it is
    // not compared.
    EXPECT_EQ(screen.rfind("Runtime error 005 at ", 0), 0u) << screen;
}

// A directory that can be entered but not listed: the show finds nothing, as DOS would,
// and the user is told why on standard error.
TEST(ShowSequence, ADirectoryThatCannotBeListedIsNamedBesideTheNoMusicLine) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 2);
    ::chmod(dir.path().c_str(), 0111);
    auto [code, report] = test::run_unprivileged([&](int& exit_code) {
        HeadlessPlatform platform;
        exit_code = run_show(platform, dir.path(), kNoDiz);
        std::string out = platform.vga().text.to_utf8();
        for (const std::string& line : platform.reports()) out += "report: " + line + "\n";
        return out;
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(code, 1);
    // The text screen carries only the no-music line; the cause and the directory's path go to the
    // platform's reports.
    EXPECT_EQ(report, "TUIKEKONE 1.72 ei löydä musiikkia!\nreport: cannot read the directory " +
                          dir.path().string() + ": Permission denied\n");
}

TEST(ShowSequence, WithoutPicturesTheClosingFollowsStraightAway) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 2);
    HeadlessPlatform platform;
    EXPECT_EQ(run_show(platform, dir.path(), kNoDiz), 0);
    EXPECT_EQ(platform.vga().text.row_text(0), "made with TUIKEKONE 1.72 by VIRNA/ORV");
    // Start-up and closing: the two retrace waits around the switch to text mode.
    EXPECT_EQ(platform.now(), 2 * kTicksPerRefresh);
}

// What one refresh showed, in brief.
struct Shown {
    // True when the first kPictureArea bytes of the frame are all 0.
    bool cleared;         // every pixel 0
    ColourTable colours;  // low six bits
};

TEST(ShowSequence, APictureChangePutsBlackoutAndPaletteBetweenTwoRetraces) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 4);
    dir.write("MITÄÄN1.PCX", test::fixture_pcx(1));
    HeadlessPlatform platform;
    std::vector<Shown> shown;
    // Called at each retrace, so shown[i] records what refresh i + 1 displayed.
    platform.on_refresh([&](const HeadlessPlatform& p) {
        const Vga& v = p.vga();
        Shown s{true, {}};
        // Stops at the first non-zero pixel, as one is enough to clear the flag.
        for (std::size_t i = 0; i < kPictureArea && s.cleared; ++i) s.cleared = v.frame[i] == 0;
        // The DAC keeps six bits a component, so higher bits are masked off before comparing.
        for (std::size_t i = 0; i < s.colours.size(); ++i) s.colours[i] = v.dac[i] & 0x3F;
        shown.push_back(s);
    });
    test::PictureLog log;
    ShowOptions options = kNoDiz;
    options.observer = &log;
    ASSERT_EQ(run_show(platform, dir.path(), options), 0);
    ASSERT_EQ(log.pictures.size(), 1u);

    ColourTable picture_colours;
    const std::vector<std::uint8_t> colours = test::fixture_colours(1);
    // The fixture's colours are 8-bit; shifting by two gives the DAC's six bits, 255 becoming 63.
    for (int i = 0; i < 768; ++i) picture_colours[i] = colours[i] >> 2;
    // Refreshes 1 and 2 show the cleared screen: first in the BIOS colours (the retrace before
    // the blackout), then in the picture's own; never in black.
    ASSERT_GE(shown.size(), 4u);
    EXPECT_TRUE(shown[0].cleared);
    EXPECT_NE(shown[0].colours, picture_colours);
    EXPECT_TRUE(shown[1].cleared);
    EXPECT_EQ(shown[1].colours, picture_colours);
    // The first frame's retrace still shows the cleared screen; the copy follows it.
    EXPECT_TRUE(shown[2].cleared);
    EXPECT_FALSE(shown[3].cleared);
    EXPECT_EQ(shown[3].colours, picture_colours);
    // The first frame starts after the two retraces that carried the blackout and the palette.
    EXPECT_EQ(log.pictures[0].started, 2 * kTicksPerRefresh);
}

}  // namespace
}  // namespace tk
