/*
 * Wraps an archive unpacked into the temporary directory so the show can read it as a Directory,
 * and keeps the description file's bytes as they were unpacked. Before the show,
 * why_description_file_is_left says whether a rewritten description file could be put back: the
 * file must already be current, or the format must be writable and both the archive and its folder
 * writable. After the show, put_back_description_file compares the file with the kept bytes and
 * replaces the archive member only when they differ. Apart from the constructor, problems come
 * back as lines for the user rather than exceptions.
 */
#include "archive_demo.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "archive/archive_formats.hpp"
#include "archive/member_replacement.hpp"
#include "diz/description_file.hpp"

namespace tk {
namespace {

constexpr const char* kDescriptionFile = "file_id.diz";

// Gives nothing when the file cannot be opened, which later counts as having no description file.
std::optional<std::string> read_whole(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// Why the archive cannot be replaced by a new copy, or nothing when it can.
std::optional<std::string> why_not_replaceable(const std::filesystem::path& path) {
    std::error_code ec;
    // canonical resolves links, so the checks apply to the file that is actually rewritten; it
    // fails when the path no longer exists.
    const std::filesystem::path real = std::filesystem::canonical(path, ec);
    if (ec) return ec.message();
    // The folder must be writable as well as the archive, since a new copy of the archive has to
    // be made beside it.
    if (::access(real.c_str(), W_OK) != 0 || ::access(real.parent_path().c_str(), W_OK) != 0) {
        return std::strerror(errno);
    }
    return std::nullopt;
}

}  // namespace

ArchiveDemo::ArchiveDemo(const std::filesystem::path& archive_path, ArchiveLimits limits)
    : path_(archive_path),
      limits_(limits),
      unpacked_(archive_path, std::filesystem::temp_directory_path(), limits) {
    // This uses unpacked_, which is declared after path_ and limits_ and so is already built here.
    if (auto name = description_file_name()) {
        original_description_ = read_whole(unpacked_.folder() / *name);
    }
}

Directory ArchiveDemo::directory() const {
    return Directory(unpacked_.folder(), unpacked_.listing());
}

std::optional<std::string> ArchiveDemo::links_left_out() const {
    const auto& links = unpacked_.links_left_out();
    if (links.empty()) return std::nullopt;
    std::string line = "links are not followed; left out:";
    // At most three links are named and the rest are counted: five links give three names and "and
    // 2 more".
    for (std::size_t i = 0; i < links.size() && i < 3; ++i) line += " '" + links[i] + "'";
    if (links.size() > 3) line += " and " + std::to_string(links.size() - 3) + " more";
    return line;
}

std::optional<std::string> ArchiveDemo::description_file_name() const {
    if (auto path = directory().find_existing(kDescriptionFile)) {
        // The name is taken from the path that was found, so later lookups and the archive member
        // use the name as it is in the folder.
        return path->filename().string();
    }
    return std::nullopt;
}

std::optional<std::string> ArchiveDemo::why_description_file_is_left() const {
    // A current file needs no rewrite, so nothing stands in the show's way.
    if (description_file_is_current(directory())) return std::nullopt;
    if (!archive_format_is_writable(unpacked_.format())) {
        return "file_id.diz is missing or old, but " + archive_format_name(unpacked_.format()) +
               " archives cannot be rewritten: the demo's name is not asked";
    }
    if (auto why = why_not_replaceable(path_)) {
        return "file_id.diz is missing or old, but the archive cannot be rewritten (" + *why +
               "): the demo's name is not asked";
    }
    return std::nullopt;
}

std::optional<std::string> ArchiveDemo::put_back_description_file() const {
    const std::optional<std::string> name = description_file_name();
    if (!name) return std::nullopt;
    const std::optional<std::string> now = read_whole(unpacked_.folder() / *name);
    // Nothing is put back when the file is gone, unreadable or unchanged; a file the archive
    // lacked but the show wrote differs from the empty original and is added.
    if (!now || now == original_description_) return std::nullopt;
    // An existing member keeps its name in the archive; otherwise a name for a new member is made.
    const std::string member = unpacked_.member_of(*name).value_or(unpacked_.member_for_new(*name));
    try {
        replace_archive_member(path_, member, *now, limits_);
    } catch (const ArchiveError& e) {
        // The failure becomes a line for the user, so the caller can still finish and report its
        // exit code.
        return "file_id.diz not written into the archive: " + e.text;
    }
    return std::nullopt;
}

}  // namespace tk
