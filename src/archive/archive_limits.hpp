#pragma once
// How much an archive may unpack to: bounds that stop a zip bomb before it fills the disk.

#include <cstdint>

namespace tk {

struct ArchiveLimits {
    // A demo is a few pictures and one module of at most 64 MiB; a quarter of a GiB is
    // far beyond any real one.
    std::uint64_t max_bytes = std::uint64_t{256} << 20;
    std::uint32_t max_entries = 4096;
};

}  // namespace tk
