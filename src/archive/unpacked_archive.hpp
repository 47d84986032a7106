#pragma once
// A demo's archive unpacked into a private directory of its own (mode 0700, removed again
// with this object), for the show to read as it reads any directory. Only ordinary files
// and folders are unpacked: an entry named to leave the archive's tree ("../", an absolute
// name) refuses the whole archive, and links are left out, so nothing outside the private
// directory is ever written. The bounds stop an archive that unpacks to too much.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive_limits.hpp"

namespace tk {

class UnpackedArchive {
  public:
    // Throws ArchiveError with a line that says what is wrong.
    UnpackedArchive(const std::filesystem::path& archive_path,
                    const std::filesystem::path& temp_parent, ArchiveLimits limits = {});
    ~UnpackedArchive();
    UnpackedArchive(const UnpackedArchive&) = delete;
    UnpackedArchive& operator=(const UnpackedArchive&) = delete;

    // The demo: the archive's one top-level folder when it holds nothing else, else its top.
    const std::filesystem::path& folder() const { return folder_; }
    // The real names of the files directly in folder(), in the order the archive stores them.
    const std::vector<std::string>& listing() const { return listing_; }
    // The archive's format (libarchive's code).
    int format() const { return format_; }
    // The name in the archive of a file of folder(), by its real name; nothing when no
    // member gave it.
    std::optional<std::string> member_of(const std::string& name) const;
    // The name in the archive a new file of folder() gets.
    std::string member_for_new(const std::string& name) const;
    // The names of the links that were left out.
    const std::vector<std::string>& links_left_out() const { return links_left_out_; }

  private:
    struct Unpacked {
        std::vector<std::string> parts;  // the path below the private directory
        std::string member;              // the name stored in the archive
    };
    void unpack(const std::filesystem::path& archive_path, const ArchiveLimits& limits);
    void choose_folder();

    std::filesystem::path root_;
    std::filesystem::path folder_;
    std::string top_;  // the one top-level folder played, empty when none
    std::vector<Unpacked> files_;
    std::vector<std::vector<std::string>> folders_;
    std::vector<std::string> listing_;
    std::vector<std::string> links_left_out_;
    int format_ = 0;
};

}  // namespace tk
