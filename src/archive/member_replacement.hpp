#pragma once
// One member of an archive given new content: a new copy of the archive is written beside
// it and renamed over it only once complete and on the disk, so the archive is never
// half-written. The other members keep their content.

#include <filesystem>
#include <string>
#include <string_view>

#include "archive/archive_limits.hpp"

namespace tk {

// Every member named `member` gets `bytes`; when none is, a member of that name is added at
// the end. Throws ArchiveError; the archive is then as it was.
void replace_archive_member(const std::filesystem::path& archive_path, const std::string& member,
                            std::string_view bytes, ArchiveLimits limits = {});

}  // namespace tk
