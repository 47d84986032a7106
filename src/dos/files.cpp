/*
 * Maps a Unix directory onto DOS-style lookups: each name is converted to code page 437 and
 * upper-cased before it is compared, so opening and searching ignore case. Directory resolves a
 * name to an existing ordinary file, trying the exact name before a scan, or to the path for a new
 * one. DirectorySearch walks either the recorded archive listing or readdir order, keeping
 * ordinary files whose names contain a dot, carry the wanted extension and do not begin with a
 * dot.
 */
#include "dos/files.hpp"

#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>

#include "platform/cp437.hpp"

namespace tk {
namespace {

std::string dos_upper(std::string_view cp437_text) {
    std::string out(cp437_text);
    for (char& c : out) c = static_cast<char>(cp437::to_upper(static_cast<std::uint8_t>(c)));
    return out;
}

// The name as DOS gives it to the show: code page 437, upper case.
std::string dos_name(std::string_view real_name) {
    return dos_upper(cp437::from_utf8(real_name));
}

bool is_ordinary_file(const std::filesystem::path& root, const char* name) {
    // Names with a leading dot are hidden; stat follows links, so a link to a regular file counts.
    if (name[0] == '.') return false;
    struct stat st {};
    std::filesystem::path full = root / name;
    if (::stat(full.c_str(), &st) != 0) return false;
    return S_ISREG(st.st_mode);
}

std::string extension_of(std::string_view name) {
    auto dot = name.rfind('.');
    if (dot == std::string_view::npos) return {};
    return std::string(name.substr(dot + 1));
}

}  // namespace

std::optional<std::filesystem::path> Directory::find_existing(std::string_view name) const {
    std::filesystem::path exact = root_ / cp437::to_utf8(name);
    struct stat st {};
    // The exact name is tried first, so the directory is listed only when it does not exist.
    if (::stat(exact.c_str(), &st) == 0 && S_ISREG(st.st_mode)) return exact;

    std::string wanted = dos_upper(name);
    DIR* dir = ::opendir(root_.c_str());
    if (dir == nullptr) return std::nullopt;
    std::optional<std::filesystem::path> found;
    while (dirent* entry = ::readdir(dir)) {
        // The first entry in readdir order wins: readme.txt and README.TXT both become README.TXT,
        // and whichever is listed first is returned.
        if (dos_name(entry->d_name) == wanted && is_ordinary_file(root_, entry->d_name)) {
            found = root_ / entry->d_name;
            break;
        }
    }
    ::closedir(dir);
    return found;
}

std::filesystem::path Directory::path_for(std::string_view name) const {
    if (auto existing = find_existing(name)) return *existing;
    return root_ / cp437::to_utf8(name);
}

int Directory::listing_error() const {
    DIR* dir = ::opendir(root_.c_str());
    if (dir == nullptr) return errno;
    ::closedir(dir);
    return 0;
}

DirectorySearch::DirectorySearch(const Directory& dir, std::string_view pattern)
    : root_(dir.root()), extension_(dos_upper(extension_of(pattern))), listing_(dir.listing()) {
    // With a listing no handle is opened, and next_name reads the vector instead.
    if (!listing_) handle_ = ::opendir(root_.c_str());
}

DirectorySearch::~DirectorySearch() {
    if (handle_ != nullptr) ::closedir(handle_);
}

std::optional<std::string> DirectorySearch::next_name() {
    if (listing_) {
        if (listed_ == listing_->size()) return std::nullopt;
        return (*listing_)[listed_++];
    }
    if (handle_ == nullptr) return std::nullopt;
    if (dirent* entry = ::readdir(handle_)) return std::string(entry->d_name);
    ::closedir(handle_);
    handle_ = nullptr;
    return std::nullopt;
}

std::optional<FoundFile> DirectorySearch::next() {
    while (std::optional<std::string> real_name = next_name()) {
        std::string name = dos_name(*real_name);
        // A name without a dot never matches: with pattern "*.DIZ", FILE_ID.DIZ is kept and
        // FILE_ID is skipped.
        if (name.find('.') == std::string::npos || extension_of(name) != extension_) continue;
        if (!is_ordinary_file(root_, real_name->c_str())) continue;
        return FoundFile{std::move(name), root_ / *real_name};
    }
    return std::nullopt;
}

}  // namespace tk
