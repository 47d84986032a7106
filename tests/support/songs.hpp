#pragma once
// Small modules for whole-show tests, fast enough that a song position lasts milliseconds.

#include <filesystem>
#include <string_view>

#include "support/temp_dir.hpp"

namespace tk::test {

// A 4-channel MOD of `orders` order entries, each a pattern of 64 rows at speed 1 and
// tempo 250 (10 ms a row, 640 ms a position; the first position is one tick longer, since
// the tempo command takes effect from the next tick), with a quiet note now and then.
std::filesystem::path write_fast_mod(const TempDir& dir, std::string_view name, int orders);
// The same song as an S3M.
std::filesystem::path write_fast_s3m(const TempDir& dir, std::string_view name, int orders);

inline constexpr double kFastPositionSeconds = 0.64;  // from the second position on

}  // namespace tk::test
