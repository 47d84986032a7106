// Demos played from their archives: the order, the folder, the bounds, hostile members, and
// the description file written back into the archive.

#include "archive_demo.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <functional>

#include "archive/archive_fixtures.hpp"
#include "archive/archive_formats.hpp"
#include "archive/member_replacement.hpp"
#include "archive/unpacked_archive.hpp"
#include "platform/headless/headless_platform.hpp"
#include "show/show.hpp"
#include "support/child_process.hpp"
#include "support/directory_snapshot.hpp"
#include "support/temp_dir.hpp"
#include "support/unprivileged.hpp"

namespace tk {
namespace {

namespace fs = std::filesystem;
using test::ArchiveKind;
using test::Member;
using Kind = test::Member::Kind;

// A first line with which the description file counts as old: the rewrite tests expect it replaced
// by the typed name, and the LHA test expects a reason for leaving it when it is present.
const std::string kOldHeader = "\xDD\xDC\xDE ORV teki uuden demon tekee";

// Sorted, so that comparisons do not depend on the order in which the directory is iterated.
std::vector<std::string> names_in(const fs::path& dir) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
    std::sort(names.begin(), names.end());
    return names;
}

// --- Order and folder ---------------------------------------------------------------------

struct Archiver {
    // Names the test instance.
    const char* name;
    // Builds the archive inside `dir` from paths relative to it, and reports whether it could.
    std::function<bool(const test::TempDir& dir, const std::vector<std::string>& files)> make;
    // The name of the archive file that `make` writes in `dir`.
    const char* file;
};

// The same demo files handed to each archiver in an order that is no sorted one.
const std::vector<std::string> kOrder = {"TITLE.PCX", "ALKU.PCX", "SONG.MOD", "LOPPU.TXT",
                                         "BETA.PCX"};

class ArchiveOrder : public ::testing::TestWithParam<Archiver> {};

TEST_P(ArchiveOrder, TheShowsListingIsTheArchivesOrderAndItsOneFolderIsTheDemo) {
    // Each demo file holds its own name as content, so the contents can be checked after
    // unpacking.
    test::TempDir work;
    fs::create_directory(work / "DEMO");
    for (const auto& name : kOrder) work.write("DEMO/" + name, name);
    std::vector<std::string> paths;
    for (const auto& name : kOrder) paths.push_back("DEMO/" + name);
    ASSERT_TRUE(GetParam().make(work, paths));

    // The demo's one folder `DEMO` becomes the show's folder, and its listing keeps the archive's
    // order, which is not sorted.
    UnpackedArchive unpacked(work / GetParam().file, fs::temp_directory_path());
    EXPECT_EQ(unpacked.folder().filename(), "DEMO");
    EXPECT_EQ(unpacked.listing(), kOrder);
    // The show's own search follows it.
    DirectorySearch pictures(Directory(unpacked.folder(), unpacked.listing()), "*.PCX");
    std::vector<std::string> found;
    while (auto f = pictures.next()) found.push_back(f->name);
    EXPECT_EQ(found, (std::vector<std::string>{"TITLE.PCX", "ALKU.PCX", "BETA.PCX"}));
    std::ifstream song(unpacked.folder() / "SONG.MOD");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(song), {}), "SONG.MOD");
}

// Writes the archive through the test writer, with a folder entry first. Each member's content is
// the bare name: for example, `"DEMO/TITLE.PCX".substr(5)` is `"TITLE.PCX"`, matching what was
// written to disk. It always reports success.
bool with_libarchive(const test::TempDir& dir, const std::vector<std::string>& files,
                     ArchiveKind kind, const char* name) {
    std::vector<Member> members{{"DEMO/", "", Kind::folder}};
    for (const auto& f : files) members.push_back({f, f.substr(5)});
    test::write_archive(dir / name, kind, members);
    return true;
}

// Appends the file paths after the archiver's own command and options.
std::vector<std::string> command(std::vector<std::string> head,
                                 const std::vector<std::string>& files) {
    head.insert(head.end(), files.begin(), files.end());
    return head;
}

// Runs the order test with zip, lha, tar with xz, and 7z written through the library. Each
// instance is named by its `name` field.
INSTANTIATE_TEST_SUITE_P(
    Archivers, ArchiveOrder,
    ::testing::Values(
        Archiver{"zip",
                 [](const test::TempDir& d, const std::vector<std::string>& f) {
                     return test::run_archiver(command({"zip", "-q", "demo.zip"}, f), d.path());
                 },
                 "demo.zip"},
        Archiver{"lha",
                 [](const test::TempDir& d, const std::vector<std::string>& f) {
                     return test::run_archiver(command({"lha", "a", "demo.lzh"}, f), d.path());
                 },
                 "demo.lzh"},
        Archiver{"tar_xz",
                 [](const test::TempDir& d, const std::vector<std::string>& f) {
                     return test::run_archiver(command({"tar", "cJf", "demo.tar.xz"}, f), d.path());
                 },
                 "demo.tar.xz"},
        Archiver{"libarchive_7z",
                 [](const test::TempDir& d, const std::vector<std::string>& f) {
                     return with_libarchive(d, f, ArchiveKind::sevenzip, "demo.7z");
                 },
                 "demo.7z"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(UnpackedArchive, FilesAtTheTopAreTheDemoAndNamesFromDosAreCodePage437) {
    test::TempDir work;
    // "KÄÄK.PCX" as a DOS archiver stored it: code page 437 bytes, not UTF-8.
    test::write_archive(work / "demo.zip", ArchiveKind::zip,
                        {{"B.PCX", "b"}, {"K\x8E\x8EK.PCX", "k"}, {"SUB/A.PCX", "a"}});
    // With no single folder, the files at the top form the demo, and the member in `SUB` does not
    // appear in the listing.
    UnpackedArchive unpacked(work / "demo.zip", fs::temp_directory_path());
    EXPECT_EQ(unpacked.folder().parent_path(), fs::temp_directory_path());
    EXPECT_EQ(unpacked.listing(), (std::vector<std::string>{"B.PCX", "KÄÄK.PCX"}));
    // The converted name maps back to the exact bytes stored in the archive, so the member can be
    // found again for rewriting.
    EXPECT_EQ(unpacked.member_of("KÄÄK.PCX"), "K\x8E\x8EK.PCX");
    // A new file's member name is the bare name here, because these members have no demo folder.
    EXPECT_EQ(unpacked.member_for_new("file_id.diz"), "file_id.diz");

    // Whatever the locale, as a tar stores bytes, and as 7z and zip store UTF-8 names.
    test::write_archive(work / "demo.tar.gz", ArchiveKind::tar_gz, {{"K\x8E\x8EK.PCX", "k"}});
    // A tar holds raw bytes, and these are converted in the same way.
    EXPECT_EQ(UnpackedArchive(work / "demo.tar.gz", fs::temp_directory_path()).listing(),
              std::vector<std::string>{"KÄÄK.PCX"});
    // Names the real archivers store as UTF-8 must come through unchanged, not converted a second
    // time.
    work.write("KÄÄK.PCX", "k");
    ASSERT_TRUE(test::run_archiver({"7z", "a", "-bd", "utf8.7z", "KÄÄK.PCX"}, work.path()));
    ASSERT_TRUE(test::run_archiver({"zip", "-q", "utf8.zip", "KÄÄK.PCX"}, work.path()));
    for (const char* name : {"utf8.7z", "utf8.zip"}) {
        EXPECT_EQ(UnpackedArchive(work / name, fs::temp_directory_path()).listing(),
                  std::vector<std::string>{"KÄÄK.PCX"})
            << name;
    }
}

// --- Hostile archives ---------------------------------------------------------------------

// The private directories unpacking left in `parent`: each test unpacks under a temporary
// directory of its own, so programs run by other tests cannot change the count.
std::vector<std::string> private_directories(const fs::path& parent) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(parent)) {
        // Directory names begin with this prefix. The killed-run test uses the form
        // `tuikekone-<pid>-<suffix>`.
        if (entry.path().filename().string().starts_with("tuikekone-")) {
            found.push_back(entry.path().filename());
        }
    }
    return found;
}

TEST(UnpackedArchive, ItsPrivateDirectoryGoesWithItAndAKilledRunsIsRemovedLater) {
    test::TempDir work;
    test::TempDir temp;
    test::write_archive(work / "demo.zip", ArchiveKind::zip, {{"A.PCX", "a"}});
    // A process that has ended, and this one, which has not.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string killed_run = "tuikekone-" + std::to_string(ended) + "-abcdef";
    const std::string live_run = "tuikekone-" + std::to_string(::getpid()) + "-abcdef";
    // Three directories: one for the ended process, one for this live process, and one without a
    // pid. Each holds a file, so removing one means removing its contents too.
    for (const auto& name : {killed_run, live_run, std::string("tuikekone-notes")}) {
        fs::create_directory(temp / name);
        temp.write(name + "/A.PCX", "a");
    }
    fs::path folder;
    {
        UnpackedArchive unpacked(work / "demo.zip", temp.path());
        folder = unpacked.folder();
        EXPECT_TRUE(fs::exists(folder / "A.PCX"));
        EXPECT_EQ(folder.parent_path(), temp.path());
        struct stat st {};
        ASSERT_EQ(::stat(folder.c_str(), &st), 0);
        // Only the owner may enter or read the private directory.
        EXPECT_EQ(st.st_mode & 0777, 0700u);
    }
    // Once the unpacked archive has gone out of scope, its directory is removed.
    EXPECT_FALSE(fs::exists(folder));
    // Only the directory named for the ended process was removed. The live run's directory and the
    // one without a pid stay.
    EXPECT_EQ(names_in(temp.path()), (std::vector<std::string>{live_run, "tuikekone-notes"}));
}

TEST(UnpackedArchive, NamesThatLeaveTheArchiveRefuseItAndNothingIsWrittenOutside) {
    const struct {
        const char* name;
        const char* says;
    } cases[] = {
        {"../escaped.txt", "leads outside"},
        {"DEMO/../../escaped.txt", "leads outside"},
        {"/tmp/escaped.txt", "absolute"},
    };
    // Each case gets a fresh work directory and temporary directory, so earlier cases cannot
    // affect the snapshots or the private-directory count.
    for (const auto& c : cases) {
        test::TempDir work;
        fs::create_directory(work / "inner");
        // The archive sits in `inner`, so the snapshot of `work` also covers the directory one
        // level above the archive's own.
        const fs::path archive = work / "inner" / "evil.tar.gz";
        test::write_archive(archive, ArchiveKind::tar_gz, {{"DEMO/A.PCX", "a"}, {c.name, "x"}});
        const auto before = test::directory_snapshot(work.path());
        test::TempDir temp;
        try {
            UnpackedArchive unpacked(archive, temp.path());
            ADD_FAILURE() << c.name << " was unpacked";
        } catch (const ArchiveError& e) {
            // The error must give both the reason and the offending member name.
            EXPECT_NE(e.text.find(c.says), std::string::npos) << e.text;
            EXPECT_NE(e.text.find(c.name), std::string::npos) << e.text;
        }
        EXPECT_EQ(test::directory_snapshot(work.path()), before) << c.name;
        EXPECT_FALSE(fs::exists("/tmp/escaped.txt"));
        // Its private directory went with it.
        EXPECT_TRUE(private_directories(temp.path()).empty());
    }
}

TEST(UnpackedArchive, LinksAreLeftOutSoNothingIsReachedThroughThem) {
    test::TempDir work;
    test::TempDir outside;
    outside.write("secret", "not the demo's");
    // Members: a plain file, a symlink to a file outside, a symlink three levels up, a file under
    // that link's name, and a hard link to the outside file.
    test::write_archive(work / "demo.tar.gz", ArchiveKind::tar_gz,
                        {{"A.PCX", "a"},
                         {"OUT.TXT", (outside / "secret").string(), Kind::symlink},
                         {"UP", "../../..", Kind::symlink},
                         // A file written through the link above, were it made.
                         {"UP/escaped.txt", "x"},
                         {"HARD.TXT", (outside / "secret").string(), Kind::hardlink}});
    const auto outside_before = test::directory_snapshot(outside.path());
    UnpackedArchive unpacked(work / "demo.tar.gz", fs::temp_directory_path());
    // All three links are reported, in archive order.
    EXPECT_EQ(unpacked.links_left_out(), (std::vector<std::string>{"OUT.TXT", "UP", "HARD.TXT"}));
    // `UP` still appears because `UP/escaped.txt` needs a folder of that name.
    EXPECT_EQ(names_in(unpacked.folder()), (std::vector<std::string>{"A.PCX", "UP"}));
    struct stat st {};
    // `lstat` does not follow links, so `S_ISDIR` here shows `UP` is a real directory, not the
    // symlink.
    ASSERT_EQ(::lstat((unpacked.folder() / "UP").c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(test::directory_snapshot(outside.path()), outside_before);
}

TEST(UnpackedArchive, BoundsStopAZipBombEarly) {
    test::TempDir work;
    // 64 MiB of zeros: some 64 KiB packed.
    test::write_archive(work / "bomb.zip", ArchiveKind::zip,
                        {{"A.PCX", "a"}, {"HUGE.MOD", std::string(64 << 20, '\0')}});
    test::TempDir temp;
    try {
        UnpackedArchive unpacked(work / "bomb.zip", temp.path(),
                                 {.max_bytes = 1 << 20, .max_entries = 100});
        ADD_FAILURE() << "the bomb was unpacked";
    } catch (const ArchiveError& e) {
        EXPECT_NE(e.text.find("more than 1 MiB"), std::string::npos) << e.text;
    }
    // The refusal also removes the private directory made for the unpacking.
    EXPECT_TRUE(private_directories(temp.path()).empty());

    // Many small members that add up: counted as they come.
    std::vector<Member> many;
    // Ten members of 200 KiB each add up to 2000 KiB. Each is under 1 MiB but the sum is not, so
    // the bound must count across members.
    for (int i = 0; i < 10; ++i)
        many.push_back({"F" + std::to_string(i), std::string(200 << 10, 'x')});
    test::write_archive(work / "many.tar.gz", ArchiveKind::tar_gz, many);
    EXPECT_THROW(UnpackedArchive(work / "many.tar.gz", fs::temp_directory_path(),
                                 {.max_bytes = 1 << 20, .max_entries = 100}),
                 ArchiveError);
    // Too many members at all.
    try {
        // With the byte bound raised to 1 GiB, only the entry bound of five is broken.
        UnpackedArchive unpacked(work / "many.tar.gz", fs::temp_directory_path(),
                                 {.max_bytes = 1 << 30, .max_entries = 5});
        ADD_FAILURE() << "ten members unpacked under a bound of five";
    } catch (const ArchiveError& e) {
        EXPECT_NE(e.text.find("more than 5 members"), std::string::npos) << e.text;
    }
}

// A zip whose header claims gigabytes: refused before anything is unpacked.
TEST(UnpackedArchive, AMemberThatClaimsGigabytesIsRefusedUnread) {
    test::TempDir work;
    test::write_archive(work / "bomb.zip", ArchiveKind::zip,
                        {{"HUGE.MOD", std::string(4096, '\0')}});
    std::string bytes = test::read_file(work / "bomb.zip");
    // The uncompressed size in the local header (offset 22) and the central directory's
    // entry (offset 24 from its signature): 0xF0000000, 3.75 GiB.
    const std::string claim("\x00\x00\x00\xF0", 4);
    // The file must begin with the local header signature, so offset 22 lies in the first member's
    // header.
    ASSERT_EQ(bytes.compare(0, 4, "PK\x03\x04"), 0);
    // There is one member, so the first central directory signature is that member's entry.
    const std::size_t central = bytes.find("PK\x01\x02");
    ASSERT_NE(central, std::string::npos);
    bytes.replace(22, 4, claim);
    bytes.replace(central + 24, 4, claim);
    work.write("bomb.zip", bytes);
    // Default bounds are used. The claimed size alone must cause the refusal, since the real data
    // is only 4096 bytes.
    try {
        UnpackedArchive unpacked(work / "bomb.zip", fs::temp_directory_path());
        ADD_FAILURE() << "unpacked";
    } catch (const ArchiveError& e) {
        EXPECT_NE(e.text.find("too much for a demo"), std::string::npos) << e.text;
    }
}

// --- The description file -----------------------------------------------------------------

// Runs the show on the archive's demo with the name typed at the prompt, then puts the
// description file back.
std::optional<std::string> show_and_put_back(const ArchiveDemo& demo, const std::string& name) {
    // The typed line is queued on the headless platform before the show runs, so the name prompt
    // reads it. The show's exit code is ignored.
    HeadlessPlatform platform;
    platform.type_line(name);
    run_show(platform, demo.directory());
    // Returns nothing when the description file went back into the archive.
    return demo.put_back_description_file();
}

struct Rewrite {
    // Names the test instance.
    const char* name;
    // The format the test writer uses to build the archive.
    ArchiveKind kind;
    // The archive's file name inside the work directory.
    const char* file;
};

class DescriptionInArchive : public ::testing::TestWithParam<Rewrite> {};

TEST_P(DescriptionInArchive, ANewFileGoesIntoTheArchiveInItsPlaceAndTheRestStays) {
    test::TempDir work;
    const std::vector<Member> members = {{"DEMO/", "", Kind::folder},
                                         {"DEMO/B.PCX", std::string(3000, 'b')},
                                         {"DEMO/FILE_ID.DIZ", kOldHeader + "\r\nvanha\r\n"},
                                         {"DEMO/A.PCX", "a"}};
    const fs::path path = work / GetParam().file;
    test::write_archive(path, GetParam().kind, members);
    ::chmod(path.c_str(), 0640);
    const auto before = test::read_archive(path);

    ArchiveDemo demo(path);
    // No reason is given for leaving the file, so the show is expected to write it.
    EXPECT_EQ(demo.why_description_file_is_left(), std::nullopt);
    EXPECT_EQ(show_and_put_back(demo, "Testidemo"), std::nullopt);

    const auto after = test::read_archive(path);
    // Same member count first, so the loop can index both lists. Names must then match in order,
    // and only the description file's content may change.
    ASSERT_EQ(after.size(), before.size());
    for (std::size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].name, before[i].name);
        if (after[i].name == "DEMO/FILE_ID.DIZ") {
            EXPECT_NE(after[i].content.find("Testidemo"), std::string::npos) << after[i].content;
        } else {
            EXPECT_EQ(after[i].content, before[i].content) << after[i].name;
        }
    }
    // Nothing else beside it, and its permissions kept.
    EXPECT_EQ(names_in(work.path()), std::vector<std::string>{GetParam().file});
    struct stat st {};
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_P(DescriptionInArchive, AMissingFileIsAddedUnderTheDemosFolder) {
    test::TempDir work;
    const fs::path path = work / GetParam().file;
    // This archive has no folder entry, only a member inside `DEMO`.
    test::write_archive(path, GetParam().kind, {{"DEMO/A.PCX", "a"}});
    ArchiveDemo demo(path);
    EXPECT_EQ(show_and_put_back(demo, "Uusi"), std::nullopt);
    const auto after = test::read_archive(path);
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(after[0].name, "DEMO/A.PCX");
    // The new file goes after the existing member, under the demo's folder, with a lower-case
    // name.
    EXPECT_EQ(after[1].name, "DEMO/file_id.diz");
    EXPECT_NE(after[1].content.find("Uusi"), std::string::npos);
}

// The rewrite tests run for zip, 7z and tar with gzip.
INSTANTIATE_TEST_SUITE_P(Formats, DescriptionInArchive,
                         ::testing::Values(Rewrite{"zip", ArchiveKind::zip, "demo.zip"},
                                           Rewrite{"sevenzip", ArchiveKind::sevenzip, "demo.7z"},
                                           Rewrite{"tar_gz", ArchiveKind::tar_gz, "demo.tar.gz"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(DescriptionInArchive, AnLhaArchiveIsLeftAsItIsWithOneLine) {
    test::TempDir work;
    work.write("FILE_ID.DIZ", kOldHeader + "\r\n");
    work.write("A.PCX", "a");
    ASSERT_TRUE(test::run_archiver({"lha", "a", "demo.lzh", "FILE_ID.DIZ", "A.PCX"}, work.path()));
    // The archive's bytes are kept, so the test can show they were not touched.
    const std::string before = test::read_file(work / "demo.lzh");
    ArchiveDemo demo(work / "demo.lzh");
    const auto why = demo.why_description_file_is_left();
    ASSERT_TRUE(why);
    EXPECT_NE(why->find("LHA archives cannot be rewritten"), std::string::npos) << *why;
    // The reason must be a single line.
    EXPECT_EQ(why->find('\n'), std::string::npos);
    EXPECT_EQ(test::read_file(work / "demo.lzh"), before);

    // A current file needs no line.
    work.write("FILE_ID.DIZ", "A demo\r\n");
    // Removed first, so that `lha a` builds a fresh archive instead of adding to the old one.
    fs::remove(work / "demo.lzh");
    ASSERT_TRUE(test::run_archiver({"lha", "a", "demo.lzh", "FILE_ID.DIZ", "A.PCX"}, work.path()));
    EXPECT_EQ(ArchiveDemo(work / "demo.lzh").why_description_file_is_left(), std::nullopt);
}

TEST(DescriptionInArchive, AnArchiveThatMayNotBeReplacedIsLeftWithOneLine) {
    test::TempDir work;
    // Readable for the user without root's rights; writable by nobody but root.
    ::chmod(work.path().c_str(), 0755);
    test::write_archive(work / "demo.zip", ArchiveKind::zip, {{"A.PCX", "a"}});
    ::chmod((work / "demo.zip").c_str(), 0444);
    const auto before = test::directory_snapshot(work.path());
    // The check runs without root's rights. It sets exit code 0 and returns the reason, or an
    // empty string when there is none.
    auto [code, why] = test::run_unprivileged([&](int& exit_code) {
        exit_code = 0;
        // No description file: the show would ask for the name.
        return ArchiveDemo(work / "demo.zip").why_description_file_is_left().value_or("");
    });
    EXPECT_EQ(code, 0);
    EXPECT_NE(why.find("the archive cannot be rewritten (Permission denied)"), std::string::npos)
        << why;
    // Asking for the reason must not create or change anything beside the archive.
    EXPECT_EQ(test::directory_snapshot(work.path()), before);
}

TEST(DescriptionInArchive, AFailedRewriteLeavesTheArchiveWholeAndNothingBesideIt) {
    test::TempDir work;
    std::vector<Member> members = {{"A.PCX", "a"}};
    // Incompressible, so that the cut below falls inside the packed data.
    std::string noise(256 << 10, '\0');
    // Fills the buffer with a fixed pseudo-random sequence, taking the top byte of each 32-bit
    // step, so gzip cannot shrink it much.
    std::uint32_t x = 1;
    for (char& c : noise) c = static_cast<char>((x = x * 1103515245u + 12345u) >> 24);
    members.push_back({"NOISE.MOD", noise});
    test::write_archive(work / "demo.tar.gz", ArchiveKind::tar_gz, members);
    // Cut short: the reading fails part way through the copy.
    std::string bytes = test::read_file(work / "demo.tar.gz");
    // Keeps only the first half of the archive's bytes.
    work.write("demo.tar.gz", bytes.substr(0, bytes.size() / 2));
    const auto before = test::directory_snapshot(work.path());
    // Replacing a member in the truncated archive must throw, and must leave the truncated archive
    // and the directory exactly as they were.
    EXPECT_THROW(replace_archive_member(work / "demo.tar.gz", "file_id.diz", "new"), ArchiveError);
    EXPECT_EQ(test::directory_snapshot(work.path()), before);
}

// --- The program --------------------------------------------------------------------------

TEST(ArchiveProgram, AHostileArchiveIsOneLineAndExitCodeOne) {
    test::TempDir work;
    // The only member's name climbs two levels out of the archive.
    test::write_archive(work / "evil.zip", ArchiveKind::zip, {{"../../escaped.txt", "x"}});
    const auto before = test::directory_snapshot(work.path());
    test::ChildProcess child({TK_SHOW_BINARY, "evil.zip"}, work.path(),
                             {{"SDL_VIDEODRIVER", "offscreen"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"TUIKEKONE_NO_HOLD", "1"}});
    child.close_input();
    // A guard against a hang; it measures nothing.
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 1);
    EXPECT_EQ(child.out(), "");
    // Standard error holds exactly one line: the program, the archive and the reason.
    EXPECT_EQ(child.err(),
              "tuikekone: evil.zip: the member '../../escaped.txt' leads outside the archive\n");
    EXPECT_EQ(test::directory_snapshot(work.path()), before);
}

TEST(ArchiveProgram, PlaysAZipFromAnotherDirectory) {
    test::TempDir work;
    test::TempDir cwd;
    test::write_archive(work / "demo.zip", ArchiveKind::zip,
                        {{"DEMO/file_id.diz", "A demo of a test\r\n"}, {"DEMO/A.PCX", "a"}});
    const auto before = test::directory_snapshot(work.path());
    // The archive is passed by its full path from another working directory, with audio turned
    // off.
    test::ChildProcess child({TK_SHOW_BINARY, "--short-pause", (work / "demo.zip").string()},
                             cwd.path(),
                             {{"SDL_VIDEODRIVER", "offscreen"},
                              {"SDL_AUDIODRIVER", "dummy"},
                              {"TUIKEKONE_NO_HOLD", "1"},
                              {"TUIKEKONE_AUDIO", "none"}});
    child.close_input();
    // A guard against a hang; it measures nothing.
    EXPECT_EQ(child.wait(std::chrono::seconds(30)), 1);
    // Standard output holds exactly the no-music line.
    EXPECT_EQ(child.out(), "TUIKEKONE 1.72 ei löydä musiikkia!\n");
    EXPECT_EQ(child.err(), "");
    EXPECT_EQ(test::directory_snapshot(work.path()), before);
    // The working directory stays empty, because the archive is unpacked elsewhere.
    EXPECT_TRUE(fs::is_empty(cwd.path()));
}

}  // namespace
}  // namespace tk
