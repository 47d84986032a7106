#pragma once

#include <cstdint>
#include <filesystem>

#include "dos/io_status.hpp"
#include "platform/vga.hpp"

namespace tk {

// Reads a picture file (PCX variant or raw variant) into buffer (a 64 KiB block) and into
// palette. Reports nothing; a failure is left pending in io.
void load_picture(IoStatus& io, const std::filesystem::path& file, std::uint8_t* buffer,
                  std::uint16_t width, std::uint16_t height, ColourTable& palette);

}  // namespace tk
