/*
 * Lists a directory's *.PCX names in the order the program's own DirectorySearch yields them.
 */
#include "support/show_run.hpp"

namespace tk::test {

std::vector<std::string> pcx_names_in_listing_order(const std::filesystem::path& dir) {
    std::vector<std::string> names;
    DirectorySearch search{Directory(dir), "*.PCX"};
    while (auto f = search.next()) names.push_back(f->name);
    return names;
}

}  // namespace tk::test
