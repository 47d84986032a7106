/*
 * Tests the console that writes to and reads from the headless platform's text screen. It shares
 * an IoStatus with the file code: while an error is pending, its output and input do nothing, and
 * check_io turns a pending error into a runtime error line, a report and a ProgramExit. The tests
 * also cover the line editor's keys, Ctrl-Break and the millisecond pauses.
 */
#include "dos/console.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>

#include "dos/text_file.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"

namespace tk {
namespace {

struct ConsoleTest : ::testing::Test {
    HeadlessPlatform platform;
    IoStatus io;
    Console console{platform, io};
    TextScreen& screen() { return platform.vga().text; }
};

TEST_F(ConsoleTest, WritesInTheCurrentColourAndSoundsTheBell) {
    console.text_colour(11);
    console.write_line("hei\x07");
    EXPECT_EQ(screen().row_text(0), "hei");
    // Colour 11 on the default background gives attribute 0x0B.
    EXPECT_EQ(screen().cell(0, 0).attribute, 0x0B);
    EXPECT_EQ(screen().cursor_row(), 1);
    // The bell character is counted as a bell rather than shown.
    EXPECT_EQ(platform.bells(), 1);
}

TEST_F(ConsoleTest, OutputIsDroppedWhileAnErrorIsPending) {
    io.pending = 2;
    console.write_line("lost");
    EXPECT_EQ(screen().row_text(0), "");
    // read_line returns an empty string without reading any keys while an error is pending.
    EXPECT_EQ(console.read_line(), "");
}

TEST_F(ConsoleTest, TheGuardStopsWithTheRuntimeErrorLineAndTheNumber) {
    console.check_io(0x10);  // nothing pending: nothing happens
    console.write("abc");
    io.pending = 5;
    try {
        console.check_io(0x1234);
        FAIL() << "no stop";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 5);
    }
    // The error line follows the text already on the row, and the address 0x1234 is printed as
    // 0000:1234.
    EXPECT_EQ(screen().row_text(0), "abcRuntime error 005 at 0000:1234.");
    EXPECT_EQ(screen().cursor_row(), 1);
    // The file is not known: the English line says what the number means.
    EXPECT_EQ(platform.reports(), std::vector<std::string>{"access denied"});
}

TEST_F(ConsoleTest, TheStopNamesTheFileAndWhyInEnglishBesideTheScreensOwnLine) {
    const auto dir = std::filesystem::temp_directory_path();
    TextFile missing(io);
    missing.open_read(dir / "tk-no-such-dir" / "LOPPU.TXT");
    // A later failure does not replace the first one's reason.
    missing.read_char();
    missing.close();
    // The pending error has the code 103, while the report keeps the reason of the failed open.
    EXPECT_THROW(console.check_io(0x0240), ProgramExit);
    EXPECT_EQ(screen().row_text(0), "Runtime error 103 at 0000:0240.");
    EXPECT_EQ(platform.reports(), std::vector<std::string>{"LOPPU.TXT: No such file or directory"});

    // A taken error takes its reason with it.
    io.fail_errno("KUVA.PCX", EIO);
    io.take();
    // Once the first error has been taken, a new error without a file gets its English line, not
    // the old EIO reason.
    io.fail(kErrFileNotOpen);
    EXPECT_EQ(io.english_line(), "file not open");
}

TEST_F(ConsoleTest, LineEditorTakesPrintableCharactersBackspaceEscAndEnter) {
    // Backspace removes the b, and both the key with character code 0 and the control character
    // 0x01 are ignored.
    platform.type_keys({{0, 'a'},
                        {0, 'b'},
                        {kScanBackspace, 0x08},
                        {0, 'c'},
                        {0x3B, 0},
                        {0, 0x01},
                        {kScanEnter, 0x0D}});
    EXPECT_EQ(console.read_line(), "ac");
    EXPECT_EQ(screen().row_text(0), "ac");
    EXPECT_EQ(screen().cursor_row(), 1);

    // Esc clears "xy", so only the z remains.
    platform.type_keys({{0, 'x'}, {0, 'y'}, {kScanEscape, 0x1B}, {0, 'z'}, {kScanEnter, 0x0D}});
    EXPECT_EQ(console.read_line(), "z");
    EXPECT_EQ(screen().row_text(1), "z");

    platform.type_line(std::string(130, 'q'));
    // Of 130 typed characters, only the first 126 are kept.
    EXPECT_EQ(console.read_line(), std::string(126, 'q'));
}

TEST_F(ConsoleTest, CtrlBreakWhileReadingOrWritingEndsWith255) {
    platform.break_when_keys_run_out(true);
    try {
        console.read_line();
        FAIL() << "no stop";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, kExitBreak);
    }
    // The break also stops a later write, not only the read that hit it.
    EXPECT_THROW(console.write("x"), ProgramExit);
}

TEST_F(ConsoleTest, PausesMoveTheClockByMilliseconds) {
    console.delay(600);
    EXPECT_EQ(platform.now(), 600 * kTicksPerMs);
    // A pause of zero leaves the clock where it was.
    console.delay(0);
    EXPECT_EQ(platform.now(), 600 * kTicksPerMs);
}

}  // namespace
}  // namespace tk
