/*
 * Exercises the DOS-style file layer against a real temporary directory. Directory resolves names
 * regardless of case, and DirectorySearch walks a directory for a wildcard, yielding upper-case
 * code page 437 names in the order the directory lists them. TextFile reads and writes by DOS text
 * rules and reports failures through the IoStatus it was built with rather than by throwing, so
 * each test checks io.pending or io.take() after the calls it makes. The two helpers collect every
 * name a search yields, and the raw readdir order to compare it with.
 */
#include "dos/files.hpp"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "dos/io_status.hpp"
#include "dos/text_file.hpp"
#include "support/temp_dir.hpp"

namespace tk {
namespace {

// Drains a search: next() gives an empty result once the directory is exhausted, so the loop
// collects each match's converted name in the order found.
std::vector<std::string> search_all(const Directory& dir, std::string_view pattern) {
    std::vector<std::string> names;
    DirectorySearch search(dir, pattern);
    while (auto f = search.next()) names.push_back(f->name);
    return names;
}

// The order in which the directory itself lists the names.
std::vector<std::string> listing_order(const std::filesystem::path& root) {
    std::vector<std::string> names;
    // Raw readdir order, "." and ".." included; the test picks its expected names out of this
    // list, so those and every non-matching name simply fall away.
    DIR* d = ::opendir(root.c_str());
    while (dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
    return names;
}

TEST(DirectorySearch, FindsOrdinaryFilesByExtensionInDirectoryOrder) {
    test::TempDir dir;
    // Of these, only the names ending in .pcx in any letter case qualify; nodot, x.pcx.txt and
    // y.pcxx differ in their extension.
    for (const char* n : {"b.pcx", "A.PCX", "c.Pcx", "zz.pcx", "nodot", "x.pcx.txt", "y.pcxx"}) {
        dir.write(n, "x");
    }
    dir.write(".hidden.pcx", "x");
    // A hidden name, a directory, a FIFO and a dangling link must all be skipped, while the link
    // to b.pcx is listed like an ordinary file.
    std::filesystem::create_directory(dir / "FOLDER.PCX");
    ::mkfifo((dir / "PIPE.PCX").c_str(), 0644);
    ::symlink("b.pcx", (dir / "link.pcx").c_str());
    ::symlink("missing", (dir / "dangling.pcx").c_str());

    std::vector<std::string> expected;
    // The expected list follows readdir order, not sorted order, because the search reports names
    // as the directory lists them; each real name maps to its upper-case form.
    for (const std::string& n : listing_order(dir.path())) {
        if (n == "b.pcx") expected.push_back("B.PCX");
        if (n == "A.PCX") expected.push_back("A.PCX");
        if (n == "c.Pcx") expected.push_back("C.PCX");
        if (n == "zz.pcx") expected.push_back("ZZ.PCX");
        if (n == "link.pcx") expected.push_back("LINK.PCX");
    }
    Directory d(dir.path());
    EXPECT_EQ(search_all(d, "*.PCX"), expected);
    // The extension is what follows the last dot, so x.pcx.txt matches *.TXT but not *.PCX.
    EXPECT_EQ(search_all(d, "*.TXT"), std::vector<std::string>{"X.PCX.TXT"});
    EXPECT_TRUE(search_all(d, "*.S3M").empty());
}

TEST(DirectorySearch, NamesComeBackInCodePage437UpperCase) {
    test::TempDir dir;
    dir.write("mitään.pcx", "x");
    dir.write("\xFFodd name.pcx", "x");
    dir.write("日本.pcx", "x");
    Directory d(dir.path());
    DirectorySearch search(d, "*.pcx");
    std::vector<FoundFile> found;
    while (auto f = search.next()) found.push_back(*f);
    // The name holding a byte that is not valid UTF-8 is still found, so a failed conversion does
    // not drop a file.
    ASSERT_EQ(found.size(), 3u);
    for (const FoundFile& f : found) {
        // Compared against the real on-disk name, since the converted name no longer identifies
        // the file.
        std::string real = f.path.filename().string();
        std::string expected = real == "mitään.pcx" ? "\x4D\x49\x54\x8E\x8E\x4E\x2E\x50\x43\x58"
                               : real == "日本.pcx" ? "__.PCX"
                                                    : "_ODD NAME.PCX";
        EXPECT_EQ(f.name, expected) << real;
        // The file is still reached by its real name.
        EXPECT_TRUE(std::filesystem::exists(f.path));
    }
}

TEST(Directory, OpensAnExistingNameRegardlessOfCase) {
    test::TempDir dir;
    dir.write("FILE_ID.DIZ", "x");
    Directory d(dir.path());
    // find_existing returns the on-disk spelling for a name given in another case; path_for uses
    // that spelling when the file exists and otherwise joins the name exactly as given, as the
    // other.diz lines show.
    EXPECT_EQ(d.find_existing("file_id.diz"), dir / "FILE_ID.DIZ");
    EXPECT_EQ(d.path_for("file_id.diz"), dir / "FILE_ID.DIZ");
    EXPECT_FALSE(d.find_existing("other.diz"));
    EXPECT_EQ(d.path_for("other.diz"), dir / "other.diz");
}

TEST(TextFile, ReadsBytesAsStoredAndGives1AhPastTheEnd) {
    test::TempDir dir;
    auto p = dir.write("t.txt", std::string("a\r\n\x1A\x00z", 6));
    IoStatus io;
    TextFile f(io);
    f.open_read(p);
    std::string got;
    // Eight reads over a six-byte file: the stored Ctrl-Z and NUL come back unchanged, and each
    // read beyond the end gives 1Ah.
    for (int i = 0; i < 8; ++i) got += static_cast<char>(f.read_char());
    EXPECT_EQ(got, std::string("a\r\n\x1A\x00z\x1A\x1A", 8));
    f.close();
    EXPECT_EQ(io.pending, 0);
}

TEST(TextFile, EndOfFileAtThePhysicalEndOrAtCtrlZ) {
    test::TempDir dir;
    IoStatus io;
    TextFile f(io);
    f.open_read(dir.write("a.txt",
                          "ab\x1A"
                          "cd"));
    EXPECT_FALSE(f.eof());
    f.read_char();
    f.read_char();
    // After "ab" the next byte is Ctrl-Z, so eof() already reports true although "cd" is still
    // stored after it.
    EXPECT_TRUE(f.eof());
    f.close();
    f.open_read(dir.write("b.txt", ""));
    // An empty file is at its end before any read.
    EXPECT_TRUE(f.eof());
    f.close();
    EXPECT_EQ(io.pending, 0);
}

TEST(TextFile, LineReadEndsAtCarriageReturnOrCtrlZButNotAtLineFeed) {
    test::TempDir dir;
    struct Case {
        std::string content, first_line;
    } cases[] = {
        {"abc\r\ndef", "abc"},
        {"abc\x1A"
         "def",
         "abc"},
        {"abc\ndef\rghi", "abc\ndef"},
        {"no end", "no end"},
        {"", ""},
        {std::string(300, 'x'), std::string(255, 'x')},
    };
    for (const Case& c : cases) {
        IoStatus io;
        TextFile f(io);
        f.open_read(dir.write("l.txt", c.content));
        // Only the first line is checked: a bare line feed stays inside the line, and the 300-byte
        // line is cut at 255 characters.
        EXPECT_EQ(f.read_line(), c.first_line) << c.content;
        f.close();
        EXPECT_EQ(io.pending, 0);
    }
}

TEST(TextFile, FailuresSetThePendingErrorAndThenEverythingIsQuiet) {
    test::TempDir dir;
    IoStatus io;
    TextFile f(io);
    f.open_read(dir / "missing.txt");
    EXPECT_EQ(io.pending, kErrFileNotFound);
    // Once opening has failed, reads behave as at end of file: 1Ah from read_char and an empty
    // line from read_line.
    EXPECT_EQ(f.read_char(), 0x1A);
    EXPECT_EQ(f.read_line(), "");
    f.close();  // closing what never opened replaces the opening's error
    EXPECT_EQ(io.take(), kErrFileNotOpen);
    // A second close of the same unopened file sets the same not-open code again.
    f.close();
    EXPECT_EQ(io.take(), kErrFileNotOpen);

    // A FIFO is no ordinary file: refused at once, never waited on.
    ::mkfifo((dir / "fifo").c_str(), 0644);
    f.open_read(dir / "fifo");
    EXPECT_EQ(io.take(), kErrAccessDenied);
    // A directory is refused with the same code as the FIFO.
    f.open_read(dir.path());
    EXPECT_EQ(io.take(), kErrAccessDenied);
}

TEST(TextFile, LinesAreWrittenWithCarriageReturnAndLineFeed) {
    test::TempDir dir;
    IoStatus io;
    TextFile f(io);
    f.create(dir / "out.txt");
    f.write_line("one");
    f.write_line("");
    f.write("end");
    f.close();
    EXPECT_EQ(io.pending, 0);
    // write_line ends each line with CR LF, so an empty line gives just that pair, while write
    // adds nothing.
    EXPECT_EQ(dir.read("out.txt"), "one\r\n\r\nend");

    // A missing parent directory is reported as path not found rather than file not found.
    f.create(dir / "no-such-dir" / "x.txt");
    EXPECT_EQ(io.take(), kErrPathNotFound);
}

}  // namespace
}  // namespace tk
