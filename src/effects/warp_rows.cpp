#include "effects/warp_rows.hpp"

#include <bit>
#include <cstring>

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define TK_HAVE_GATHER 1
#define TK_AVX2 __attribute__((target("avx2")))
#endif

namespace tk {
namespace {

constexpr int kWidth = kWarpRowWidth;
constexpr std::uint16_t kAreaEnd = kPictureArea;
// Less 64000 is the same as plus 1536 modulo 65536, and only for 64000..65535 is it the
// smaller value: the fold is a minimum.
constexpr std::uint16_t kFold = 65536 - kAreaEnd;

}  // namespace

void warp_row_plain(const std::uint8_t* picture, const std::uint16_t* from_column,
                    std::uint16_t base, std::uint8_t* out) {
    static_assert(std::endian::native == std::endian::little);
    std::uint16_t src[kWidth];
    for (int x = 0; x < kWidth; ++x) {
        const auto at = static_cast<std::uint16_t>(base + from_column[x]);
        const auto folded = static_cast<std::uint16_t>(at + kFold);
        src[x] = at < folded ? at : folded;
    }
    // Eight look-ups to one store: the loads are what the row costs.
    for (int x = 0; x < kWidth; x += 8) {
        const std::uint16_t* i = src + x;
        const std::uint64_t eight =
            std::uint64_t{picture[i[0]]} | std::uint64_t{picture[i[1]]} << 8 |
            std::uint64_t{picture[i[2]]} << 16 | std::uint64_t{picture[i[3]]} << 24 |
            std::uint64_t{picture[i[4]]} << 32 | std::uint64_t{picture[i[5]]} << 40 |
            std::uint64_t{picture[i[6]]} << 48 | std::uint64_t{picture[i[7]]} << 56;
        std::memcpy(out + x, &eight, 8);
    }
}

#ifdef TK_HAVE_GATHER
namespace {

TK_AVX2 inline __m256i folded_positions(const std::uint16_t* from_column, __m256i base) {
    const __m256i at =
        _mm256_add_epi16(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(from_column)), base);
    return _mm256_min_epu16(at, _mm256_add_epi16(at, _mm256_set1_epi16(kFold)));
}

// Each gather reads four bytes from a position of at most 63999, inside the 64 KiB block.
TK_AVX2 inline __m256i gather_bytes(const std::uint8_t* picture, __m128i positions) {
    const __m256i words = _mm256_i32gather_epi32(reinterpret_cast<const int*>(picture),
                                                 _mm256_cvtepu16_epi32(positions), 1);
    return _mm256_and_si256(words, _mm256_set1_epi32(0xFF));
}

// 32 pixels a step.
TK_AVX2 void warp_row_avx2(const std::uint8_t* picture, const std::uint16_t* from_column,
                           std::uint16_t base, std::uint8_t* out) {
    const __m256i vbase = _mm256_set1_epi16(static_cast<short>(base));
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (int x = 0; x < kWidth; x += 32) {
        const __m256i a = folded_positions(from_column + x, vbase);
        const __m256i b = folded_positions(from_column + x + 16, vbase);
        const __m256i g0 = gather_bytes(picture, _mm256_castsi256_si128(a));
        const __m256i g1 = gather_bytes(picture, _mm256_extracti128_si256(a, 1));
        const __m256i g2 = gather_bytes(picture, _mm256_castsi256_si128(b));
        const __m256i g3 = gather_bytes(picture, _mm256_extracti128_si256(b, 1));
        // The packs work within each 128-bit half; the permutation puts the groups of four
        // back in order.
        const __m256i bytes =
            _mm256_packus_epi16(_mm256_packus_epi32(g0, g1), _mm256_packus_epi32(g2, g3));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                            _mm256_permutevar8x32_epi32(bytes, order));
    }
}

}  // namespace

RowWarp warp_row_gather() {
    static const RowWarp found = __builtin_cpu_supports("avx2") ? warp_row_avx2 : nullptr;
    return found;
}
#else
RowWarp warp_row_gather() {
    return nullptr;
}
#endif

RowWarp best_row_warp() {
    const RowWarp gather = warp_row_gather();
    return gather != nullptr ? gather : warp_row_plain;
}

}  // namespace tk
