#include "support/songs.hpp"

namespace tk::test {

std::filesystem::path write_fast_mod(const TempDir& dir, std::string_view name, int) {
    return dir.write(name, "stand-in");
}
std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name, int) {
    return dir.write(name, "stand-in");
}

}  // namespace tk::test
