// Any bytes as a description file: the check either leaves it alone or replaces it with
// the 11 new lines, never anything in between, and always returns in graphics mode.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "diz/description_file.hpp"
#include "diz/description_lines.hpp"
#include "dos/console.hpp"
#include "dos/files.hpp"
#include "dos/io_status.hpp"
#include "platform/headless/headless_platform.hpp"

namespace {

const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d =
            std::filesystem::temp_directory_path() / ("tk-fuzz-diz-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

std::string read_all(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::path file = scratch_dir() / "file_id.diz";
    std::string before(reinterpret_cast<const char*>(data), size);
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << before;
    }
    tk::HeadlessPlatform platform;
    platform.type_line("fuzz");
    tk::IoStatus io;
    tk::Console console(platform, io);
    platform.set_mode(tk::VideoMode::graphics);  // as the show calls it
    tk::check_description_file(tk::Directory(scratch_dir()), platform, console, io);
    if (platform.vga().mode != tk::VideoMode::graphics) std::abort();
    std::string after = read_all(file);
    if (after != before) {
        std::string expected;
        for (const std::string& line : tk::description_lines("fuzz")) expected += line + "\r\n";
        if (after != expected) std::abort();
    }
    for (const auto& entry : std::filesystem::directory_iterator(scratch_dir())) {
        if (entry.path().filename() != "file_id.diz") std::abort();  // no temporary left
    }
    return 0;
}
