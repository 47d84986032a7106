#pragma once
// Instrument sounds made from arithmetic, so that no recorded sample has to be shipped.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace tk::tools {

// One cycle of each waveform, `length` samples long, peak amplitude `amplitude` (<= 127).
// Looped, a cycle of 32 samples played at C-2 (MOD) or C-4 (S3M) sounds near C-3.
std::vector<std::int8_t> square_cycle(std::size_t length, int amplitude = 90);
std::vector<std::int8_t> triangle_cycle(std::size_t length, int amplitude = 100);
std::vector<std::int8_t> saw_cycle(std::size_t length, int amplitude = 80);
// A mellow tone: the fundamental with a little of the second and third harmonics.
std::vector<std::int8_t> organ_cycle(std::size_t length, int amplitude = 100);

// One-shot percussion, not looped.
std::vector<std::int8_t> kick_drum(std::size_t length = 3000);
std::vector<std::int8_t> snare_drum(std::size_t length = 3000, std::uint32_t seed = 1);
std::vector<std::int8_t> hi_hat(std::size_t length = 1200, std::uint32_t seed = 7);

}  // namespace tk::tools
