/*
 * Tests check_description_file against a headless platform and a temporary directory. The fixture
 * shares one IoStatus between the console and the check and turns the ProgramExit the check may
 * throw into its exit code, so a test queues keys first, runs the check once and then inspects the
 * directory's entries, the file's bytes, the platform clock and the text screen. The cases cover
 * which first lines make the file be replaced, the exact bytes written, how links and permissions
 * are treated, the dialog's texts, colours and pauses, the line editor, and how failures and
 * interrupted runs leave the directory.
 */
#include "diz/description_file.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "diz/description_lines.hpp"
#include "diz/logo.hpp"
#include "diz/replacement_file.hpp"
#include "picture/screen.hpp"
#include "platform/cp437.hpp"
#include "platform/headless/headless_platform.hpp"
#include "platform/program_exit.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace tk {
namespace {

namespace fs = std::filesystem;

// The first lines older versions wrote, byte for byte.
const std::string kHeader1 = "\xDD\xDC\xDE ORV teki uuden demon tekee";
const std::string kHeader2 = "\xDD\xDC\xDE TAAS UUSI VUOLASKA!! T\x84ll\x84";
const std::string kHeader3 = "\xDD\xDC\xDE UUTTAKIN UUDEMPI VUOLASKA!";

// Each key press pairs a scan code with a character code, as the line editor receives them.
const KeyPress kEnter{0x1C, 0x0D};
const KeyPress kBackspace{0x0E, 0x08};
const KeyPress kEsc{0x01, 0x1B};

// Converts milliseconds to platform ticks, so the expectations on the clock can be written in
// milliseconds.
constexpr Ticks ms(Ticks n) {
    return n * kTicksPerMs;
}

// Every line, the last one included, ends with CR LF, which is the form the new file must take.
std::string with_line_ends(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& line : lines) out += line + "\r\n";
    return out;
}

struct DescriptionFile : ::testing::Test {
    test::TempDir dir;
    HeadlessPlatform platform;
    IoStatus io;
    Console console{platform, io};

    // The show calls the check in graphics mode.
    DescriptionFile() { set_graphics_mode(platform); }

    // The exit code the check ended the program with, or -1 when it returned.
    int check() {
        try {
            // A normal return yields -1, which no exit code in these tests uses.
            check_description_file(Directory(dir.path()), platform, console, io);
            return -1;
        } catch (const ProgramExit& exit) {
            return exit.code;
        }
    }
    // Every entry of the directory, hidden ones included.
    std::set<std::string> entries() const {
        std::set<std::string> names;
        // The listing includes dot files, so a leftover hidden file fails any comparison of the
        // entries.
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }
    const TextScreen& text() const { return platform.vga().text; }
};

// --- When the file is replaced ----------------------------------------------------------

struct FirstLineCase {
    const char* label;
    const char* file_name;  // nullptr: no description file
    std::string (*content)();
    bool replaced;
};

std::ostream& operator<<(std::ostream& out, const FirstLineCase& c) {
    return out << c.label;
}

struct FirstLine : DescriptionFile, ::testing::WithParamInterface<FirstLineCase> {};

TEST_P(FirstLine, DecidesWhetherTheFileIsReplaced) {
    const FirstLineCase& c = GetParam();
    // The content function is called only when a file name is given; the Missing case has neither.
    std::string before = c.file_name != nullptr ? c.content() : "";
    if (c.file_name != nullptr) dir.write(c.file_name, before);
    platform.type_line("Uusi demo");

    EXPECT_EQ(check(), -1);

    std::string name = c.file_name != nullptr ? c.file_name : "file_id.diz";
    // Exactly one entry, with the name's letter case kept, whether or not the file was replaced.
    EXPECT_EQ(entries(), std::set<std::string>{name});
    EXPECT_EQ(platform.vga().mode, VideoMode::graphics);
    if (c.replaced) {
        EXPECT_EQ(dir.read(name), with_line_ends(description_lines("Uusi demo")));
        // 600 ms before the prompt plus 2000 ms after the last line gives 2600 ms on the headless
        // clock.
        EXPECT_EQ(platform.now(), ms(600 + 2000));
    } else {
        EXPECT_EQ(dir.read(name), before);
        // A file that is kept takes no pause and shows nothing on the text screen.
        EXPECT_EQ(platform.now(), 0u);
        EXPECT_EQ(text().to_utf8(), "");
    }
}

// The header counts only as the first line, byte for byte, ended by CR LF, a lone CR, a Ctrl-Z or
// the end of the file; a different letter case, any added text, a lone LF, another encoding, or a
// long or empty first line leave the file. The file name itself is matched regardless of case.
INSTANTIATE_TEST_SUITE_P(
    Cases, FirstLine,
    ::testing::Values(
        FirstLineCase{"Missing", nullptr, nullptr, true},
        FirstLineCase{"FirstOldHeader", "file_id.diz",
                      [] { return kHeader1 + "\r\nvanha demo\r\n"; }, true},
        FirstLineCase{"SecondOldHeader", "file_id.diz", [] { return kHeader2 + "\r\n"; }, true},
        FirstLineCase{"ThirdOldHeader", "file_id.diz", [] { return kHeader3 + "\r\n\r\n\x1A"; },
                      true},
        FirstLineCase{"HeaderEndedByCtrlZ", "file_id.diz", [] { return kHeader1 + "\x1Aroskaa"; },
                      true},
        FirstLineCase{"HeaderEndedByCarriageReturnAlone", "file_id.diz",
                      [] { return kHeader2 + "\rtoinen"; }, true},
        FirstLineCase{"HeaderWithoutLineEnd", "file_id.diz", [] { return kHeader3; }, true},
        FirstLineCase{"UpperCaseFileName", "FILE_ID.DIZ", [] { return kHeader1 + "\r\n"; }, true},
        FirstLineCase{"MixedCaseFileName", "File_Id.Diz", [] { return kHeader2 + "\r\n"; }, true},
        FirstLineCase{"LetterCaseDiffers", "file_id.diz",
                      [] { return std::string("\xDD\xDC\xDE orv teki uuden demon tekee\r\n"); },
                      false},
        FirstLineCase{
            "UmlautCaseDiffers", "file_id.diz",
            [] { return std::string("\xDD\xDC\xDE TAAS UUSI VUOLASKA!! T\x8ELL\x8E\r\n"); }, false},
        FirstLineCase{"TrailingSpace", "file_id.diz", [] { return kHeader1 + " \r\n"; }, false},
        FirstLineCase{"FurtherText", "file_id.diz", [] { return kHeader3 + " JA VIEL\x8E\r\n"; },
                      false},
        FirstLineCase{"LineFeedAlone", "file_id.diz", [] { return kHeader1 + "\ntoinen rivi\r\n"; },
                      false},
        FirstLineCase{"LineFeedAloneThenCtrlZ", "file_id.diz", [] { return kHeader2 + "\n\x1A"; },
                      false},
        FirstLineCase{"HeaderOnSecondLine", "file_id.diz",
                      [] { return "\r\n" + kHeader1 + "\r\n"; }, false},
        FirstLineCase{"HeaderInUtf8", "file_id.diz",
                      [] { return std::string("▌▄▐ ORV teki uuden demon tekee\r\n"); }, false},
        FirstLineCase{"LongLine", "file_id.diz", [] { return std::string(300, 'x'); }, false},
        FirstLineCase{"EmptyFile", "file_id.diz", [] { return std::string(); }, false},
        FirstLineCase{"CurrentFile", "file_id.diz",
                      [] { return with_line_ends(description_lines("Vanha demo")); }, false}),
    [](const ::testing::TestParamInfo<FirstLineCase>& info) {
        // The label becomes the test's name, so each label must be unique and made of letters
        // only.
        return std::string(info.param.label);
    });

// --- What is written --------------------------------------------------------------------

TEST_F(DescriptionFile, NewFileHoldsElevenLinesWithNothingAfterTheLast) {
    dir.write("file_id.diz", kHeader1 + "\r\nvanha\r\nteksti\r\n");
    // The typed name's bytes go into the file unchanged.
    platform.type_line("Kes\x84y\x94n tuike");
    ASSERT_EQ(check(), -1);

    std::string expected;
    for (const std::string& line : logo_lines()) expected += line + "\r\n";
    // The name line is indented three spaces, the next line has two spaces on each side, and the
    // closing lines are 1 + 1 + 34 + 1 + 1 = 38 and 1 + 27 + 1 + 9 = 38 bytes long.
    expected +=
        "   Kes\x84y\x94n tuike\r\n"
        "  Hieno demo, tehty TUIKEKONE 1.72:lla  \r\n"
        "\xB2\xDB" +
        std::string(34, '\xDC') +
        "\xDB\xB2\r\n"
        "\xB2" +
        std::string(27, '\xDB') + "\xDDvirna/ORV\r\n";
    EXPECT_EQ(dir.read("file_id.diz"), expected);
}

TEST_F(DescriptionFile, EnterAloneWritesTheNameLineAsThreeSpaces) {
    platform.type_keys({kEnter});
    ASSERT_EQ(check(), -1);
    std::string content = dir.read("file_id.diz");
    // An empty name leaves only the three-space indent between the previous CR LF and the line
    // after it.
    EXPECT_NE(content.find("\r\n   \r\n  Hieno demo"), std::string::npos);
}

TEST_F(DescriptionFile, ReplacedFileKeepsItsPermissions) {
    fs::path path = dir.write("FILE_ID.DIZ", kHeader2 + "\r\n");
    // A mode other than the usual default shows whether the new file takes over the old one's
    // permissions.
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    ASSERT_EQ(check(), -1);
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(DescriptionFile, LinkedFileIsReplacedWhereItLives) {
    fs::create_directory(dir / "jaettu");
    dir.write("jaettu/file_id.diz", kHeader3);
    // The link is relative and points inside the directory; no keys are typed, so the name comes
    // out empty.
    fs::create_symlink("jaettu/file_id.diz", dir / "file_id.diz");
    ASSERT_EQ(check(), -1);
    EXPECT_TRUE(fs::is_symlink(dir / "file_id.diz"));
    // The link survives as a link, and the file it points to gets the new content.
    EXPECT_EQ(dir.read("jaettu/file_id.diz"), with_line_ends(description_lines("")));
}

TEST_F(DescriptionFile, ALinkLeadingOutOfTheDirectoryIsReplacedItselfNotItsTarget) {
    test::TempDir elsewhere;
    fs::path outside = elsewhere.write("file_id.diz", kHeader1);
    // An absolute link into another temporary directory: the link is replaced by a regular file,
    // and the outside file keeps its bytes.
    fs::create_symlink(outside, dir / "file_id.diz");
    ASSERT_EQ(check(), -1);
    EXPECT_FALSE(fs::is_symlink(dir / "file_id.diz"));
    EXPECT_EQ(dir.read("file_id.diz"), with_line_ends(description_lines("")));
    EXPECT_EQ(elsewhere.read("file_id.diz"), kHeader1);
}

// --- The dialog ---------------------------------------------------------------------------

TEST_F(DescriptionFile, DialogTextsColoursAndPauses) {
    const std::string warning =
        "TUIKEKONE 1.72 virhe: vanha file_id.diz.\n"
        "             tehdäänpä uusi sen tilalle!\n";
    const std::string finished = warning +
                                 "\n"
                                 "kirjoita demon nimi ja paina enter: Nimi\n"
                                 "\n"
                                 "kiva! luodaan uusi file_id.diz tiedosto.\n";
    struct Shown {
        Ticks at;
        VideoMode mode;
        std::string text;
    };
    std::vector<Shown> shown;
    // Every screen refresh is recorded with its time, video mode and text, which shows what was on
    // the screen during each pause.
    platform.on_refresh([&](const HeadlessPlatform& p) {
        shown.push_back({p.now(), p.vga().mode, p.vga().text.to_utf8()});
    });
    platform.type_line("Nimi");

    ASSERT_EQ(check(), -1);

    // The name is asked for after 600 ms; the last line stays for 2000 ms.
    ASSERT_FALSE(shown.empty());
    int before_prompt = 0;
    for (const Shown& refresh : shown) {
        SCOPED_TRACE("refresh at " + std::to_string(refresh.at / kTicksPerMs) + " ms");
        EXPECT_EQ(refresh.mode, VideoMode::text);
        // Refreshes up to 600 ms must show only the warning; all later ones show the finished
        // dialog, and every one is in text mode.
        if (refresh.at <= ms(600)) {
            EXPECT_EQ(refresh.text, warning);
            ++before_prompt;
        } else {
            EXPECT_EQ(refresh.text, finished);
        }
    }
    // 600 × 70.086 / 1000 = 42.05, so 42 whole refreshes fall in the first pause.
    EXPECT_EQ(before_prompt, 42);  // refreshes of 600 ms at 70.086 Hz
    EXPECT_EQ(platform.now(), ms(2600));
    // The check switches back to graphics mode once the dialog is done.
    EXPECT_EQ(platform.vga().mode, VideoMode::graphics);

    const TextScreen& t = text();
    // The low four bits of an attribute are the foreground colour.
    auto colour = [&](int row, int column) { return t.cell(row, column).attribute & 0x0F; };
    EXPECT_EQ(colour(0, 0), 12);
    EXPECT_EQ(colour(0, 39), 12);
    EXPECT_EQ(colour(1, 13), 12);
    EXPECT_EQ(colour(3, 0), 7);
    // The prompt is 36 characters long, so columns 0 to 35 are in the prompt's colour and the
    // typed name starts at column 36.
    EXPECT_EQ(colour(3, 35), 7);   // the prompt's trailing space
    EXPECT_EQ(colour(3, 36), 11);  // the typed name
    EXPECT_EQ(colour(3, 39), 11);
    EXPECT_EQ(colour(5, 0), 7);
    // The screen holds CP437 bytes, so the expected row is converted before the comparison.
    EXPECT_EQ(t.row_text(1), cp437::text("             tehdäänpä uusi sen tilalle!"));
    // The cursor rests at the start of the row after the dialog's last line.
    EXPECT_EQ(t.cursor_row(), 6);
    EXPECT_EQ(t.cursor_column(), 0);
}

struct EditorCase {
    const char* label;
    std::vector<KeyPress> keys;
    std::string name;
};

std::ostream& operator<<(std::ostream& out, const EditorCase& c) {
    return out << c.label;
}

struct LineEditor : DescriptionFile, ::testing::WithParamInterface<EditorCase> {};

TEST_P(LineEditor, NameAsEditedGoesToTheFileAndStaysOnTheScreen) {
    const EditorCase& c = GetParam();
    platform.type_keys(c.keys);
    ASSERT_EQ(check(), -1);
    std::vector<std::string> lines = description_lines(c.name);
    EXPECT_EQ(dir.read("file_id.diz"), with_line_ends(lines));
    // A long name wraps the prompt line onto the rows below.
    std::string shown;
    // The prompt is on row 3; a row that fills every column means the line continues on the next
    // row, and the first shorter row ends it.
    for (int row = 3; row < kTextRows; ++row) {
        std::string part = text().row_text(row);
        shown += part;
        if (part.size() < kTextColumns) break;
    }
    EXPECT_EQ(shown, "kirjoita demon nimi ja paina enter: " + c.name);
}

std::vector<KeyPress> typed(std::string_view chars) {
    std::vector<KeyPress> keys;
    // Each character becomes a key with scan code 0; the cast keeps bytes above 0x7F as they are.
    for (char ch : chars) keys.push_back({0, static_cast<std::uint8_t>(ch)});
    return keys;
}

// The first vector is taken by value and returned with the second appended.
std::vector<KeyPress> operator+(std::vector<KeyPress> a, const std::vector<KeyPress>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The name is limited to 126 characters: 128 typed keeps 126, one Backspace leaves 125, and then
// only the L of the next five fits, giving 125 + 1 = 126. The tab and the key with character code
// 0 are dropped.
INSTANTIATE_TEST_SUITE_P(
    Cases, LineEditor,
    ::testing::Values(
        EditorCase{"Plain", typed("Talvi \x8E\x84ni") + std::vector{kEnter}, "Talvi \x8E\x84ni"},
        EditorCase{
            "BackspaceRemovesTheLast",
            typed("abc") + std::vector{kBackspace, kBackspace} + typed("x") + std::vector{kEnter},
            "ax"},
        EditorCase{"BackspaceOnNothing",
                   std::vector{kBackspace} + typed("ok") + std::vector{kEnter}, "ok"},
        EditorCase{"EscRemovesAll",
                   typed("hylätty") + std::vector{kEsc} + typed("uusi") + std::vector{kEnter},
                   "uusi"},
        EditorCase{"ControlCharactersIgnored",
                   typed("a\tb") + std::vector<KeyPress>{{0x3B, 0}} + std::vector{kEnter}, "ab"},
        EditorCase{"AtMost126Characters", typed(std::string(130, 'n')) + std::vector{kEnter},
                   std::string(126, 'n')},
        EditorCase{"BackspaceAtTheLimit",
                   typed(std::string(128, 'n')) + std::vector{kBackspace} + typed("LOPPU") +
                       std::vector{kEnter},
                   std::string(125, 'n') + "L"}),
    [](const ::testing::TestParamInfo<EditorCase>& info) { return std::string(info.param.label); });

TEST_F(DescriptionFile, CtrlCAtThePromptEndsWithCode255AndLeavesTheFile) {
    dir.write("file_id.diz", kHeader1);
    platform.type_keys(typed("puoli"));
    // Once "puoli" has been read, the next wait for a key breaks, as Ctrl-C would.
    platform.break_when_keys_run_out(true);
    EXPECT_EQ(check(), 255);
    EXPECT_EQ(dir.read("file_id.diz"), kHeader1);
    // An interrupted prompt leaves no new file and no hidden file behind, and the partly typed
    // name stays on the screen.
    EXPECT_EQ(entries(), std::set<std::string>{"file_id.diz"});
    EXPECT_EQ(text().row_text(3), "kirjoita demon nimi ja paina enter: puoli");
}

// --- Failures -----------------------------------------------------------------------------

std::string runtime_error_line(const TextScreen& t) {
    for (int row = 0; row < kTextRows; ++row) {
        std::string line = t.row_text(row);
        // An rfind from position 0 matches only at the start, so this is a prefix test; no such
        // row gives an empty string.
        if (line.rfind("Runtime error ", 0) == 0) return line;
    }
    return {};
}

TEST_F(DescriptionFile, ReadOnlyOldFileStopsWithCode5AfterTheNameAndStaysUnchanged) {
    fs::path path = dir.write("file_id.diz", kHeader2 + "\r\nvanha\r\n");
    // The old file is read-only, yet the name is still asked for before the check fails.
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    platform.type_line("Nimi");

    EXPECT_EQ(check(), 5);

    EXPECT_EQ(text().row_text(3), "kirjoita demon nimi ja paina enter: Nimi");
    // The first 24 characters run through the first three digits of the address, so the rest of
    // the address is not compared.
    EXPECT_EQ(runtime_error_line(text()).substr(0, 24), "Runtime error 005 at 000");
    EXPECT_EQ(platform.reports(), std::vector<std::string>{"file_id.diz: Permission denied"});
    // The check stays in text mode, so the error line remains visible.
    EXPECT_EQ(platform.vga().mode, VideoMode::text);
    EXPECT_EQ(dir.read("file_id.diz"), kHeader2 + "\r\nvanha\r\n");
    EXPECT_EQ(entries(), std::set<std::string>{"file_id.diz"});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The failed attempt leaves the old file's permissions as they were.
    EXPECT_EQ(st.st_mode & 07777, 0444u);
}

TEST_F(DescriptionFile, DirectoryOfTheFilesNameStopsWithCode5) {
    // Unreadable as a file, so it is to be replaced; and it cannot be created over.
    fs::create_directory(dir / "file_id.diz");
    EXPECT_EQ(check(), 5);
    EXPECT_EQ(platform.reports(), std::vector<std::string>{"file_id.diz: not an ordinary file"});
    EXPECT_TRUE(fs::is_directory(dir / "file_id.diz"));
    EXPECT_EQ(entries(), std::set<std::string>{"file_id.diz"});
}

TEST_F(DescriptionFile, UnwritableDirectoryStopsWithCode5) {
    // Run without root's rights, which would write into any directory.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    // The callback's exit code comes back through the reference, and the screen text it returns
    // becomes the report.
    auto [code, report] = test::run_unprivileged([&](int& exit_code) {
        exit_code = check();
        return text().to_utf8();
    });
    ::chmod(dir.path().c_str(), 0755);
    EXPECT_EQ(code, 5) << report;
    EXPECT_NE(report.find("Runtime error 005 at "), std::string::npos) << report;
    // Nothing is created, not even a hidden file.
    EXPECT_TRUE(entries().empty());
}

// The disk fills up part way through the new file: the file size limit cuts the write
// short exactly as a full disk would.
class FileSizeLimit {
  public:
    // SIGXFSZ is ignored so that going over the limit makes the write fail with "File too large"
    // instead of killing the process; only the soft limit is lowered.
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        old_handler_ = ::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    // The old limit and the old handler are restored when the scope ends, before the test's
    // expectations run.
    ~FileSizeLimit() {
        ::setrlimit(RLIMIT_FSIZE, &saved_);
        ::signal(SIGXFSZ, old_handler_);
    }

  private:
    rlimit saved_{};
    sighandler_t old_handler_;
};

TEST_F(DescriptionFile, FailureWhileWritingLeavesTheOldFileWhole) {
    const std::string old = kHeader1 + "\r\nvanha demo, jota ei saa kadottaa\r\n";
    dir.write("FILE_ID.DIZ", old);
    platform.type_line("Nimi");
    int code;
    {
        // The first seven lines alone take 7 × (38 + 2) = 280 bytes, beyond the 200 allowed, so
        // the new file cannot be completed.
        FileSizeLimit limit(200);
        code = check();
    }
    EXPECT_EQ(code, 101);
    EXPECT_EQ(runtime_error_line(text()).substr(0, 24), "Runtime error 101 at 000");
    // The report names the file as it was found, in upper case.
    EXPECT_EQ(platform.reports(), std::vector<std::string>{"FILE_ID.DIZ: File too large"});
    // The old file is byte for byte intact, and the entries show no partial copy next to it.
    EXPECT_EQ(dir.read("FILE_ID.DIZ"), old);
    EXPECT_EQ(entries(), std::set<std::string>{"FILE_ID.DIZ"});
}

TEST_F(DescriptionFile, FailureWhileWritingLeavesNoHalfFile) {
    platform.type_line("Nimi");
    int code;
    {
        FileSizeLimit limit(200);
        code = check();
    }
    EXPECT_EQ(code, 101);
    EXPECT_TRUE(entries().empty());
}

// --- A run killed while writing ---------------------------------------------------------

bool file_system_has_unnamed_files(const fs::path& dir) {
    // An O_TMPFILE open creates a file with no name in the directory; a failure means this file
    // system or kernel does not offer it, and closing the descriptor discards the file.
    const int fd = ::open(dir.c_str(), O_TMPFILE | O_WRONLY, 0600);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

// Nothing of the new file has a name until it takes the old one's: a run killed at any
// moment of the writing leaves the directory as it was.
TEST_F(DescriptionFile, TheNewFileHasNoNameWhileItIsWritten) {
    if (!file_system_has_unnamed_files(dir.path())) GTEST_SKIP() << "no O_TMPFILE here";
    dir.write("file_id.diz", kHeader2 + "\r\n");
    // The replacement file is driven directly and shares the fixture's IoStatus, so the tests can
    // look at the directory part way through the writing.
    ReplacementFile file(io);
    file.create(dir / "file_id.diz");
    // 2000 lines of 43 characters plus CR LF come to 2000 × 45 = 90000 bytes, enough for data to
    // be written out before the close.
    for (int i = 0; i < 2000; ++i) file.write_line("a line long enough to be flushed on the way");
    EXPECT_EQ(io.pending, 0);
    // While the data is being written, the directory still shows only the old name.
    EXPECT_EQ(entries(), std::set<std::string>{"file_id.diz"});
    file.close();
    EXPECT_EQ(io.pending, 0);
    EXPECT_EQ(entries(), std::set<std::string>{"file_id.diz"});
    EXPECT_EQ(fs::file_size(dir / "file_id.diz"), 2000u * 45u);
}

// What killed runs of older versions left: hidden new files of the exact name pattern,
// changed before this run began. Files of other names, and one being written now, stay.
TEST_F(DescriptionFile, HiddenNewFilesLeftByKilledRunsAreRemoved) {
    // A stale name is the lower-case hidden name followed by "tmp-" and exactly six letters or
    // digits; the kept names differ in that length, in the middle part, in a leading character or
    // in letter case.
    const std::vector<std::string> stale = {".file_id.diz.tmp-a1B2c3", ".file_id.diz.tmp-Zz9Zz9"};
    // The upper-case name is another file's, and left alone with it.
    const std::vector<std::string> kept = {".file_id.diz.tmp-abc", ".file_id.diz.tmp-1234567",
                                           ".file_id.diz.part-abcdef", "x.file_id.diz.tmp-abcdef",
                                           ".FILE_ID.DIZ.tmp-zzzzzz"};
    const std::string fresh = ".file_id.diz.tmp-fresh1";
    // utimes takes the access time and then the modification time; both are set an hour back so
    // that they come before this run.
    const timeval an_hour_ago[2] = {{::time(nullptr) - 3600, 0}, {::time(nullptr) - 3600, 0}};
    for (const auto& names : {stale, kept}) {
        for (const std::string& name : names) {
            dir.write(name, "half a file");
            ::utimes((dir / name).c_str(), an_hour_ago);
        }
    }
    // Written just now, so its modification time does not come before this run, and it stays.
    dir.write(fresh, "being written");
    // Two files whose names differ only in case; both remain, and only the stale hidden files go.
    dir.write("FILE_ID.DIZ", kHeader3);
    dir.write("file_id.diz", kHeader1);

    platform.type_line("Nimi");
    EXPECT_EQ(check(), -1);
    std::set<std::string> expected(kept.begin(), kept.end());
    expected.insert({fresh, "file_id.diz", "FILE_ID.DIZ"});
    EXPECT_EQ(entries(), expected);
}

}  // namespace
}  // namespace tk
