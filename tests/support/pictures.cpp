/*
 * Builds seeded test pictures: a 320x200 pixel pattern and a 768-byte colour table, both computed
 * by arithmetic, put into a Picture and encoded by the PCX writer.
 */
#include "support/pictures.hpp"

#include <algorithm>

#include "pcx_writer.hpp"

namespace tk::test {

std::vector<std::uint8_t> fixture_pixels(std::uint8_t seed) {
    std::vector<std::uint8_t> pixels(64000);
    for (std::size_t i = 0; i < pixels.size(); ++i) {
        const std::size_t x = i % 320, y = i / 320;
        // The result wraps at 256; e.g. seed 0, x 10, y 2 gives 30 + 10 + 0 = 40.
        pixels[i] = static_cast<std::uint8_t>(x * 3 + y * 5 + (x * y) / 64 + seed);
    }
    return pixels;
}

std::vector<std::uint8_t> fixture_colours(std::uint8_t seed) {
    std::vector<std::uint8_t> colours(768);
    for (std::size_t i = 0; i < colours.size(); ++i) {
        // E.g. index 1, seed 2 gives 37 + 22 = 59.
        colours[i] = static_cast<std::uint8_t>(i * 37 + seed * 11);
    }
    return colours;
}

std::vector<std::uint8_t> fixture_pcx(std::uint8_t seed) {
    tools::Picture p;
    p.pixels = fixture_pixels(seed);
    const auto colours = fixture_colours(seed);
    std::copy(colours.begin(), colours.end(), p.colours.begin());
    return tools::encode_pcx(p);
}

}  // namespace tk::test
