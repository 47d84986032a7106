/*
 * Helpers that build and inspect archive files for the tests. write_archive drives a libarchive
 * writer through the members in the given order, setting each entry's type, permissions and, for a
 * link, its target from the member's content. read_archive opens a file in any of several formats
 * and collects only the regular files with their data. run_archiver instead runs an external
 * program in a directory and reports whether it exited with code 0.
 */
#include "archive/archive_fixtures.hpp"

#include <archive.h>
#include <archive_entry.h>
#include <gtest/gtest.h>

#include <chrono>

#include "support/child_process.hpp"

namespace tk::test {

void write_archive(const std::filesystem::path& path, ArchiveKind kind,
                   const std::vector<Member>& members) {
    archive* w = archive_write_new();
    switch (kind) {
        case ArchiveKind::zip:
            archive_write_set_format_zip(w);
            break;
        case ArchiveKind::sevenzip:
            archive_write_set_format_7zip(w);
            break;
        case ArchiveKind::tar_gz:
            // A tar.gz is a restricted pax tar with a gzip filter on top of it.
            archive_write_set_format_pax_restricted(w);
            archive_write_add_filter_gzip(w);
            break;
    }
    // ASSERT_EQ returns from this function on failure, so nothing is written when the file cannot
    // be opened.
    ASSERT_EQ(archive_write_open_filename(w, path.c_str()), ARCHIVE_OK);
    for (const Member& m : members) {
        archive_entry* e = archive_entry_new();
        archive_entry_set_pathname(e, m.name.c_str());
        // Every entry starts as 0644; a folder then gets 0755.
        archive_entry_set_perm(e, 0644);
        switch (m.kind) {
            case Member::Kind::file:
                archive_entry_set_filetype(e, AE_IFREG);
                // Only a file gets a size, and the data written below must fill exactly that many
                // bytes.
                archive_entry_set_size(e, static_cast<la_int64_t>(m.content.size()));
                break;
            case Member::Kind::folder:
                archive_entry_set_filetype(e, AE_IFDIR);
                archive_entry_set_perm(e, 0755);
                break;
            case Member::Kind::symlink:
                archive_entry_set_filetype(e, AE_IFLNK);
                archive_entry_set_symlink(e, m.content.c_str());
                break;
            case Member::Kind::hardlink:
                // A hard link is typed as a regular file and carries its target's name, but gets
                // no size and no data of its own.
                archive_entry_set_filetype(e, AE_IFREG);
                archive_entry_set_hardlink(e, m.content.c_str());
                break;
        }
        // A warning: a name that is not in the locale's character set, stored as it is.
        EXPECT_GE(archive_write_header(w, e), ARCHIVE_WARN) << archive_error_string(w);
        // An empty file has a header only; no data call is made for it.
        if (m.kind == Member::Kind::file && !m.content.empty()) {
            EXPECT_EQ(archive_write_data(w, m.content.data(), m.content.size()),
                      static_cast<la_ssize_t>(m.content.size()));
        }
        archive_entry_free(e);
    }
    EXPECT_EQ(archive_write_close(w), ARCHIVE_OK);
    archive_write_free(w);
}

std::vector<Member> read_archive(const std::filesystem::path& path) {
    std::vector<Member> members;
    archive* r = archive_read_new();
    // All filters are enabled, so gzip and other compressed tars open as well as the listed
    // formats.
    archive_read_support_filter_all(r);
    archive_read_support_format_zip(r);
    archive_read_support_format_7zip(r);
    archive_read_support_format_tar(r);
    archive_read_support_format_lha(r);
    EXPECT_EQ(archive_read_open_filename(r, path.c_str(), 65536), ARCHIVE_OK);
    archive_entry* e = nullptr;
    while (archive_read_next_header(r, &e) == ARCHIVE_OK) {
        // Folders, symbolic links and every other non-regular entry are skipped, so they never
        // appear in the result.
        if (archive_entry_filetype(e) != AE_IFREG) continue;
        Member m{archive_entry_pathname(e), ""};
        char block[4096];
        la_ssize_t n;
        // A return of 0 ends the entry's data; a negative return also ends the loop.
        while ((n = archive_read_data(r, block, sizeof block)) > 0) {
            m.content.append(block, static_cast<std::size_t>(n));
        }
        members.push_back(std::move(m));
    }
    archive_read_free(r);
    return members;
}

bool run_archiver(const std::vector<std::string>& argv, const std::filesystem::path& dir) {
    ChildProcess child(argv, dir, {});
    child.close_input();
    // The wait is limited to 120 seconds; an empty optional, as after a timeout, compares unequal
    // to 0 and so counts as a failure.
    const std::optional<int> code = child.wait(std::chrono::seconds(120));
    // The message carries the program's standard output and error, so a failing archiver shows
    // why.
    if (code != 0) ADD_FAILURE() << argv[0] << " failed: " << child.out() << child.err();
    return code == 0;
}

}  // namespace tk::test
