/*
 * Creates a uniquely named directory under the system temporary directory on construction and
 * removes it, with all it holds, on destruction. write and read put whole files into it and read
 * them back byte for byte.
 */
#include "support/temp_dir.hpp"

#include <stdlib.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace tk::test {

TempDir::TempDir() {
    std::string templ = (std::filesystem::temp_directory_path() / "tk-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in templ itself, so templ then holds the created path; a failure
    // throws instead of leaving path_ empty.
    if (::mkdtemp(templ.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    path_ = templ;
}

TempDir::~TempDir() {
    std::error_code ec;
    // Give back write permission that a test may have taken away, so that all goes.
    for (auto& entry : std::filesystem::recursive_directory_iterator(path_, ec)) {
        // Only directories need mode 0755: removing a file takes write permission on its
        // directory, not on the file.
        if (entry.is_directory(ec)) ::chmod(entry.path().c_str(), 0755);
    }
    // Errors stay in ec, since a destructor must not throw.
    std::filesystem::remove_all(path_, ec);
}

std::filesystem::path TempDir::write(std::string_view name, std::string_view bytes) const {
    std::filesystem::path p = path_ / name;
    // trunc replaces an existing file of that name; the check after the write also catches a
    // failed open.
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!f) throw std::runtime_error("cannot write " + p.string());
    return p;
}

std::filesystem::path TempDir::write(std::string_view name,
                                     const std::vector<std::uint8_t>& bytes) const {
    return write(name, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

std::string TempDir::read(std::string_view name) const {
    return read_file(path_ / name);
}

std::string read_file(const std::filesystem::path& path) {
    std::ifstream f(path, std::ios::binary);
    std::ostringstream out;
    // A file that cannot be opened yields an empty string rather than an error.
    out << f.rdbuf();
    return out.str();
}

}  // namespace tk::test
