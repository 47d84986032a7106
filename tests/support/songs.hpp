#pragma once
// Small modules for whole-show tests, fast enough that a song position lasts milliseconds.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "support/temp_dir.hpp"

namespace tk::test {

// A 4-channel MOD of `orders` order entries, each a pattern of 64 rows at speed 1 and
// tempo 250 (10 ms a row, 640 ms a position; the first position is one tick longer, since
// the tempo command takes effect from the next tick), with a quiet note now and then.
std::filesystem::path write_fast_mod(const TempDir& dir, std::string_view name, int orders);
// The same song as an S3M.
std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name, int orders);
// An S3M of the same patterns with this order list as stored (254 skip, 255 end of song);
// every position lasts kFastPositionSeconds.
std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name,
                                     std::vector<std::uint8_t> orders);

inline constexpr double kFastPositionSeconds = 0.64;  // from the second position on

}  // namespace tk::test
