#pragma once
// A demo played straight from its archive: unpacked for the show, which reads it in the
// archive's order, and its description file put back into the archive when the show wrote
// a new one.

#include <filesystem>
#include <optional>
#include <string>

#include "archive/unpacked_archive.hpp"
#include "dos/files.hpp"

namespace tk {

class ArchiveDemo {
  public:
    // Throws ArchiveError with the line that says why it cannot be played.
    explicit ArchiveDemo(const std::filesystem::path& archive_path, ArchiveLimits limits = {});

    Directory directory() const;
    // A line that names the links the archive held, which were left out; nothing when none.
    std::optional<std::string> links_left_out() const;
    // Nothing when the show may keep the description file current; else why not, for a
    // line to the user (the archive cannot be written, and the file is not current).
    std::optional<std::string> why_description_file_is_left() const;
    // After the show: a description file it wrote goes into the archive. Nothing when all is
    // well, else why it could not.
    std::optional<std::string> put_back_description_file() const;

  private:
    std::optional<std::string> description_file_name() const;

    std::filesystem::path path_;
    ArchiveLimits limits_;
    UnpackedArchive unpacked_;
    // The description file as it came from the archive; nothing when it had none.
    std::optional<std::string> original_description_;
};

}  // namespace tk
