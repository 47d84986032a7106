#pragma once
// Pictures for the tests, written by the repository's own PCX writer.

#include <cstdint>
#include <vector>

namespace tk::test {

// A 320x200 PCX whose pixels and colours follow from `seed`: different seeds give
// different pictures, the same seed the same one.
std::vector<std::uint8_t> fixture_pcx(std::uint8_t seed);
std::vector<std::uint8_t> fixture_pixels(std::uint8_t seed);
std::vector<std::uint8_t> fixture_colours(std::uint8_t seed);  // 8-bit red, green, blue

}  // namespace tk::test
