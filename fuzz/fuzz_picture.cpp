// Any bytes as a picture file: the loader fills the 64 KiB block and the palette and never
// reads or writes outside them (the sanitizers watch), whatever the file holds.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include "dos/io_status.hpp"
#include "picture/loader.hpp"
#include "picture/screen.hpp"

namespace {

const std::filesystem::path& scratch_dir() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path d = std::filesystem::temp_directory_path() /
                                  ("tk-fuzz-picture-" + std::to_string(::getpid()));
        std::filesystem::create_directories(d);
        return d;
    }();
    return dir;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::filesystem::path file = scratch_dir() / "FUZZ.PCX";
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    tk::IoStatus io;
    const auto buffer = std::make_unique<tk::Block>();
    tk::ColourTable palette{};
    // The width and height come from the show (320 x 200) but any values must be safe.
    std::uint16_t width = 320, height = 200;
    if (size >= 4 && data[0] == 0x0A) {
        width = static_cast<std::uint16_t>(data[1] | (data[2] << 8));
        height = static_cast<std::uint16_t>(data[3] % 8 == 0 ? data[3] : 200);
    }
    tk::load_picture(io, file, buffer->data(), width, height, palette);
    if (io.pending != 0) std::abort();  // an ordinary file always reads
    return 0;
}
