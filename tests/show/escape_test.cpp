#include <gtest/gtest.h>

#include "music/music.hpp"
#include "platform/program_exit.hpp"
#include "show/abort.hpp"
#include "show/show.hpp"
#include "support/show_run.hpp"
#include "support/songs.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

constexpr Ticks ms(Ticks n) {
    return n * kTicksPerMs;
}

// A show whose song never moves on: only Esc ends it.
struct EscapeShow : ::testing::Test {
    test::TempDir dir;
    HeadlessPlatform platform;
    test::PictureLog log;

    EscapeShow() {
        test::write_fast_mod(dir, "STILL.MOD", 1);
        dir.write("MITÄÄN.PCX", std::string(100, '\0'));
        dir.write("MITÄÄN2.PCX", std::string(100, '\0'));
    }
    int run() {
        ShowOptions options{.skip_description_file = true, .observer = &log};
        return run_show(platform, dir.path(), options);
    }
};

TEST_F(EscapeShow, EscHeldStopsAfterTheFrameBeingDrawnWithTheAbortScreen) {
    platform.schedule_scan_code(ms(500), kScanEscape);
    EXPECT_EQ(run(), 1);
    ASSERT_EQ(log.pictures.size(), 1u);
    // The frame under way when Esc went down is finished and counted; no other follows.
    Ticks last_frame_end = next_retrace_after(ms(500));
    EXPECT_EQ(platform.now(), last_frame_end);
    const TextScreen& t = platform.vga().text;
    EXPECT_EQ(platform.vga().mode, VideoMode::text);
    EXPECT_EQ(t.to_utf8(), "TUIKEKONE 1.72 oudosti lopetettu! AUTA!!\n");
    EXPECT_EQ(t.cell(0, 0).attribute & 0x0F, 11);
    // The trailing space is written too: in the line's colour, not the cleared screen's.
    EXPECT_EQ(t.cell(0, 40).attribute & 0x0F, 11);
    EXPECT_EQ(t.cell(0, 41).attribute & 0x0F, 7);
    EXPECT_EQ(t.cursor_row(), 1);
    EXPECT_FALSE(platform.audio_open());
}

TEST_F(EscapeShow, EscPressedAndReleasedWithinOneFrameIsNotSeen) {
    platform.schedule_scan_code(ms(500) + 10, kScanEscape);
    platform.schedule_scan_code(ms(500) + 20, kScanEscape | kScanBreakBit);
    // The song never moves: a later, held Esc ends the test run.
    platform.schedule_scan_code(ms(900), kScanEscape);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(platform.now(), next_retrace_after(ms(900)));
}

TEST_F(EscapeShow, EscAlreadyHeldWhenTheHookIsInstalledStopsAtTheFirstRepeat) {
    // The press came before the show (and went to the system); the repeats come to the hook.
    platform.schedule_scan_code(0, kScanEscape);
    platform.schedule_scan_code(ms(300), kScanEscape);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(platform.now(), next_retrace_after(ms(300)));
}

TEST_F(EscapeShow, OtherKeysHaveNoEffectAndLeaveNothingBehind) {
    for (std::uint8_t code : {0x1E, 0x9E, 0x1C, 0x9C, 0x1D, 0x2E, 0xAE, 0x9D}) {
        platform.schedule_scan_code(ms(100) + code, code);
    }
    platform.schedule_scan_code(ms(400), kScanEscape);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(platform.now(), next_retrace_after(ms(400)));
}

TEST_F(EscapeShow, AClosedWindowStopsTheShowTheWayEscDoes) {
    platform.schedule_stop(ms(250));
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(platform.vga().text.row_text(0), "TUIKEKONE 1.72 oudosti lopetettu! AUTA!!");
}

// A stop that comes in the show's last moment, after the last frame's test and while the
// hook is still installed (a signal, the window's close button), is the show's stop too: it
// takes the abort's road rather than being forgotten by the closing.
TEST(StopAtTheShowsEnd, IsStillTheAbort) {
    struct LateStopPlatform : HeadlessPlatform {
        bool late_stop = false;
        void remove_keyboard_hook() override {
            late_stop = true;
            HeadlessPlatform::remove_keyboard_hook();
        }
        bool stop_requested() const override {
            return late_stop || HeadlessPlatform::stop_requested();
        }
    };
    test::TempDir dir;
    test::write_fast_mod(dir, "MOVES.MOD", 2);
    dir.write("MITÄÄN.PCX", std::string(100, '\0'));
    dir.write("LOPPU.TXT", "the closing text\r\n");
    LateStopPlatform platform;
    test::PictureLog log;
    ShowOptions options{.skip_description_file = true, .observer = &log};
    EXPECT_EQ(run_show(platform, dir.path(), options), 1);
    // The picture ran its course: the stop came after its last frame.
    ASSERT_EQ(log.pictures.size(), 1u);
    EXPECT_NE(log.pictures[0].ended, 0u);
    EXPECT_EQ(platform.vga().text.to_utf8(), "TUIKEKONE 1.72 oudosti lopetettu! AUTA!!\n");
    EXPECT_FALSE(platform.audio_open());
}

struct MessageCase {
    std::string message;
    std::vector<std::string> rows;
};

void PrintTo(const MessageCase& c, std::ostream* os) {
    *os << '"' << c.message << '"';
}

class AbortMessage : public ::testing::TestWithParam<MessageCase> {};

TEST_P(AbortMessage, IsShownInLightRedOnlyWhenLongerThanOneCharacter) {
    test::TempDir dir;
    test::write_fast_mod(dir, "SONG.MOD", 2);
    HeadlessPlatform platform;
    ShowState s(platform, dir.path());
    s.music.emplace(s.platform, s.console);
    s.music->start_song(FoundFile{"SONG.MOD", dir / "SONG.MOD"}, ModulePlayer::mod);
    install_keyboard_hook(s);
    try {
        abort_show(s, GetParam().message);
        FAIL() << "abort_show returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    const TextScreen& t = platform.vga().text;
    for (std::size_t r = 0; r < GetParam().rows.size(); ++r) {
        EXPECT_EQ(t.row_text(static_cast<int>(r)), GetParam().rows[r]);
    }
    EXPECT_EQ(t.row_text(static_cast<int>(GetParam().rows.size())), "");
    if (GetParam().rows.size() == 3) {
        EXPECT_EQ(t.cell(2, 0).attribute & 0x0F, 12);
    }
    EXPECT_FALSE(s.keyboard_hook_installed);
    EXPECT_FALSE(platform.audio_open());
}

const std::string kAbortLine = "TUIKEKONE 1.72 oudosti lopetettu! AUTA!!";

INSTANTIATE_TEST_SUITE_P(Messages, AbortMessage,
                         ::testing::Values(MessageCase{"", {kAbortLine}},
                                           MessageCase{"x", {kAbortLine}},
                                           MessageCase{"ok", {kAbortLine, "", "ok"}}));

TEST(ExitWithoutMusic, ClosesTheSoundOutputAndEndsWithCode1) {
    test::TempDir dir;
    HeadlessPlatform platform;
    ShowState s(platform, dir.path());
    s.music.emplace(s.platform, s.console);
    try {
        exit_without_music(s);
        FAIL() << "returned";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_EQ(platform.vga().text.to_utf8(), "");
    s.shut_down_music();  // a second close does nothing
}

}  // namespace
}  // namespace tk
