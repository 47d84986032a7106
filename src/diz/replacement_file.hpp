#pragma once
// A text file rewritten so that it is either wholly replaced or left as it was: the new text
// goes to a file beside it that has no name (or, where the file system cannot make one, a
// hidden name) and takes the old one's name only once it is complete and on the disk.
// Errors go to the pending I/O error like every text-file operation.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "dos/io_status.hpp"
#include "dos/text_file.hpp"

namespace tk {

class ReplacementFile {
  public:
    explicit ReplacementFile(IoStatus& io) : io_(io), file_(io) {}
    // An unfinished new file is removed; the old one was never touched.
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Starts the new text of `target`. An existing target that may not be written, or that
    // is not an ordinary file, is refused with access denied, as creating over it would be.
    // Hidden new files that an earlier run left behind when it was killed are removed.
    void create(const std::filesystem::path& target);
    void write_line(std::string_view bytes);
    // Closes the new file and puts it in the target's place, with the old one's permissions
    // and owner.
    void close();

  private:
    bool take_target(const std::filesystem::path& target);
    bool create_unnamed();
    bool create_hidden();
    bool adopt(int fd);
    bool give_name();
    void fail_with_errno();

    IoStatus& io_;
    TextFile file_;
    std::filesystem::path target_;
    // The new file: a descriptor of our own (the text file holds another), and its hidden
    // name once it has one.
    int fd_ = -1;
    std::filesystem::path hidden_;
    mode_t mode_ = 0644;
    uid_t owner_ = static_cast<uid_t>(-1);
    gid_t group_ = static_cast<gid_t>(-1);
};

}  // namespace tk
