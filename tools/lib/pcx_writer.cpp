/*
 * Serialises pictures and writes byte buffers to disk. encode_pcx builds a 128-byte PCX header,
 * run-length codes each row on its own, then appends 0Ch and the 768 palette bytes. encode_raw
 * concatenates a lead byte, 64000 pixels and the palette with no coding. write_file stores either
 * result, replacing any existing file.
 */
#include "pcx_writer.hpp"

#include <fstream>
#include <stdexcept>

namespace tk::tools {

std::vector<std::uint8_t> encode_pcx(const Picture& p) {
    std::vector<std::uint8_t> out(128, 0);
    out[0] = 0x0A;  // manufacturer
    out[1] = 5;     // version 3.0 with palette
    out[2] = 1;     // run-length coding
    out[3] = 8;     // bits per pixel
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        out[at] = static_cast<std::uint8_t>(v & 0xFF);
        out[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    // PCX stores the inclusive right and bottom edges, so a 320x200 picture gives 319 and 199.
    put16(8, static_cast<std::uint16_t>(p.width - 1));
    put16(10, static_cast<std::uint16_t>(p.height - 1));
    put16(12, 72);
    put16(14, 72);
    out[65] = 1;  // planes
    // Bytes per line equals the width, with no padding.
    put16(66, p.width);
    put16(68, 1);  // colour palette
    for (std::size_t y = 0; y < p.height; ++y) {
        const std::uint8_t* row = p.pixels.data() + y * p.width;
        std::size_t x = 0;
        while (x < p.width) {
            std::uint8_t v = row[x];
            std::size_t run = 1;
            while (x + run < p.width && row[x + run] == v && run < 63) ++run;
            // A lone byte with both top bits set would be read as a count, so it is coded as a run
            // of one: C1h followed by the value.
            if (run > 1 || v >= 0xC0) {
                out.push_back(static_cast<std::uint8_t>(0xC0 | run));
            }
            out.push_back(v);
            x += run;
        }
    }
    // 0Ch marks the palette; its bytes are stored as they are, 8 bits per component.
    out.push_back(0x0C);
    out.insert(out.end(), p.colours.begin(), p.colours.end());
    return out;
}

std::vector<std::uint8_t> encode_raw(const std::vector<std::uint8_t>& pixels,
                                     const std::array<std::uint8_t, 768>& colours,
                                     std::uint8_t lead) {
    // A lead byte of 0Ah would look like a PCX manufacturer byte.
    if (lead == 0x0A) throw std::invalid_argument("0Ah would mark a PCX file");
    if (pixels.size() != 64000) throw std::invalid_argument("a raw picture has 64000 pixels");
    std::vector<std::uint8_t> out;
    // The result is always 1 + 64000 + 768 = 64769 bytes.
    out.reserve(1 + pixels.size() + colours.size());
    out.push_back(lead);
    out.insert(out.end(), pixels.begin(), pixels.end());
    out.insert(out.end(), colours.begin(), colours.end());
    return out;
}

void write_file(const std::filesystem::path& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
    // The check runs after the write, so it catches both a failed open and a failed write.
    if (!f) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace tk::tools
