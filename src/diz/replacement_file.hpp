#pragma once
// A text file rewritten so that it is either wholly replaced or left as it was: the new text
// goes to a hidden file beside it, which takes the old one's name only once it is complete
// and closed. Errors go to the pending I/O error like every text-file operation.

#include <sys/types.h>

#include <filesystem>
#include <string_view>

#include "platform/io_status.hpp"
#include "platform/text_file.hpp"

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
    void create(const std::filesystem::path& target);
    void write_line(std::string_view bytes);
    // Closes the new file and puts it in the target's place, with the old one's permissions
    // and owner.
    void close();

    // The hidden name the new text is written under until it is complete (empty when none).
    const std::filesystem::path& temporary_path() const { return temporary_; }

  private:
    void fail_with_errno();

    IoStatus& io_;
    TextFile file_;
    std::filesystem::path target_;
    std::filesystem::path temporary_;
    mode_t mode_ = 0644;
    uid_t owner_ = static_cast<uid_t>(-1);
    gid_t group_ = static_cast<gid_t>(-1);
};

}  // namespace tk
