#pragma once
// The directory as DOS shows it to the show: pattern searches over ordinary files in
// directory order, names in code page 437 upper case, and case-insensitive opening.

#include <dirent.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

struct FoundFile {
    std::string name;            // code page 437, upper case, no path: what the show sees
    std::filesystem::path path;  // the real file, to open
};

class Directory {
  public:
    explicit Directory(std::filesystem::path root) : root_(std::move(root)) {}
    // A directory whose order is not the file system's: that of the archive it was unpacked
    // from. `listing` holds the real names of its files in that order.
    Directory(std::filesystem::path root, std::vector<std::string> listing)
        : root_(std::move(root)),
          listing_(std::make_shared<const std::vector<std::string>>(std::move(listing))) {}
    const std::filesystem::path& root() const { return root_; }
    // The names in their order, when it is not the file system's.
    const std::shared_ptr<const std::vector<std::string>>& listing() const { return listing_; }

    // The existing ordinary file whose name equals `name` regardless of case (an exact
    // match first), as DOS would open it. `name` is code page 437.
    std::optional<std::filesystem::path> find_existing(std::string_view name) const;
    // Where a new file of that name goes: the existing one's path when there is one.
    std::filesystem::path path_for(std::string_view name) const;
    // Why the directory cannot be listed (an errno value), 0 when it can. A search of a
    // directory that cannot be listed finds nothing, as on DOS.
    int listing_error() const;

  private:
    std::filesystem::path root_;
    std::shared_ptr<const std::vector<std::string>> listing_;
};

// A find-first / find-next search for a pattern "*.EXT", in the order the directory lists
// its entries. Finds regular files (and links to them) only; names beginning with '.' are
// hidden and never found.
class DirectorySearch {
  public:
    DirectorySearch(const Directory& dir, std::string_view pattern);
    ~DirectorySearch();
    DirectorySearch(const DirectorySearch&) = delete;
    DirectorySearch& operator=(const DirectorySearch&) = delete;

    std::optional<FoundFile> next();

  private:
    // The next name of the listing, nothing at its end.
    std::optional<std::string> next_name();

    std::filesystem::path root_;
    std::string extension_;  // upper case, code page 437, without the dot
    DIR* handle_ = nullptr;
    std::shared_ptr<const std::vector<std::string>> listing_;
    std::size_t listed_ = 0;  // how far the search is in listing_
};

}  // namespace tk
