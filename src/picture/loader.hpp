#pragma once

#include <cstdint>

#include "dos/files.hpp"

namespace tk {

struct ShowState;

// Reads a picture file (PCX variant or raw variant) into buffer (a 64 KiB block) and into
// the palette. Reports nothing; a failure is left pending in the I/O status.
void load_picture(ShowState& s, const FoundFile& file, std::uint8_t* buffer, std::uint16_t width,
                  std::uint16_t height);

}  // namespace tk
