#pragma once
// Writes pictures in the file formats the show reads: 256-colour PCX and the raw dump.
// Used to make the example demo and the tests' fixtures.

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

namespace tk::tools {

struct Picture {
    std::uint16_t width = 320;
    std::uint16_t height = 200;
    std::vector<std::uint8_t> pixels;         // width * height palette indices, row by row
    std::array<std::uint8_t, 768> colours{};  // 8-bit red, green, blue per entry
};

// A standard 256-colour PCX file: 128-byte header, every row run-length coded separately,
// 0Ch and the 768 colour bytes at the end.
std::vector<std::uint8_t> encode_pcx(const Picture& picture);
// The raw dump: a lead byte other than 0Ah, 64000 pixels and 768 colour bytes stored as the
// colour table takes them (6-bit values).
std::vector<std::uint8_t> encode_raw(const std::vector<std::uint8_t>& pixels,
                                     const std::array<std::uint8_t, 768>& colours,
                                     std::uint8_t lead = 0);
void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes);

}  // namespace tk::tools
