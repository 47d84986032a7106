#include "effects/frame_effects.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "effects/rounding.hpp"
#include "effects/warp_rows.hpp"
#include "platform/word16.hpp"

namespace tk {
namespace {

constexpr int kWidth = static_cast<int>(kScreenWidth);
constexpr int kHeight = static_cast<int>(kScreenHeight);
constexpr int kRun = 2 * kWaveEntries;

// The two tables lie one after the other, wave_a first; an index past either end is taken
// round that run of 2002 entries, so a late frame never reads outside the tables.
std::int32_t run_entry(const WaveTables& t, std::int32_t index) {
    std::int32_t i = index % kRun;
    if (i < 0) i += kRun;
    return t.run[static_cast<std::size_t>(i)];
}
std::int32_t wave_a(const WaveTables& t, std::int32_t index) {
    return run_entry(t, index);
}
std::int32_t wave_b(const WaveTables& t, std::int32_t index) {
    return run_entry(t, kWaveEntries + index);
}

// A row or column position (y + f or x + f as a signed 16-bit value), limited at 1000.
std::int32_t limited(int position, std::uint16_t frame) {
    std::int32_t v = as_signed16(position + frame);
    return v > 1000 ? 1000 : v;
}

void frame_end(const EffectFrame& f) {
    wait_retrace(f.platform);
    copy_buffer(f.work.data(), screen(f.platform));
}

void plain_copy(const EffectFrame& f) {
    wait_retrace(f.platform);
    copy_buffer(f.picture.data(), screen(f.platform));
}

void blink(const EffectFrame& f, std::uint16_t param) {
    f.console.delay((std::uint32_t{param} + 1) * 50);
    copy_buffer(f.picture.data(), f.work.data());
    wait_retrace(f.platform);
    white_palette(f.platform);
    wait_retrace(f.platform);
    write_palette(f.platform, f.palette);
}

void palette_slide(const EffectFrame& f, std::uint16_t param) {
    f.console.delay(std::uint32_t{param} * 10);
    wait_retrace(f.platform);
    copy_buffer(f.picture.data(), f.work.data());
    // Only the first 256 palette bytes take part: the index wraps as a byte.
    const std::uint8_t* P = f.palette.data();
    const auto frame = static_cast<std::uint8_t>(f.frame_counter);
    for (int i = 0; i < 256; ++i) {
        const auto k = static_cast<std::uint8_t>(3 * i + frame);
        set_colour(f.platform, static_cast<std::uint8_t>(i), P[k],
                   P[static_cast<std::uint8_t>(k + 1)], P[static_cast<std::uint8_t>(k + 2)]);
    }
}

}  // namespace

void plasma_warp(const WaveTables& tables, const std::uint8_t* picture, std::uint8_t* work,
                 std::uint16_t frame, std::uint16_t param) {
    const std::int32_t o = 8 * std::int32_t{param};
    const std::int32_t s = wave_b(tables, frame);
    const std::int32_t lift = wave_a(tables, frame);
    // src = 320 * (y + R[x]) + (C[y] + x) modulo 65536 splits into a part of the row and a
    // part of the column, so the per-pixel work is one addition, one test and one look-up.
    std::array<std::uint16_t, kWidth> from_column;
    for (int x = 0; x < kWidth; ++x) {
        const std::int32_t b = limited(x, frame);
        // The two table values are added as an unsigned 16-bit value and halved by a shift.
        const std::int32_t half =
            static_cast<std::uint16_t>(static_cast<std::uint32_t>(wave_b(tables, b + s) + lift)) >>
            1;
        from_column[x] = wrap16(std::int64_t{kWidth} * (half - o) + x);
    }
    std::array<std::uint16_t, kHeight> from_row;
    for (int y = 0; y < kHeight; ++y) {
        const std::int32_t a = limited(y, frame);
        from_row[y] = wrap16(std::int64_t{kWidth} * y + wave_a(tables, a + s) - o);
    }
    const RowWarp warp_row = best_row_warp();
    for (int y = 0; y < kHeight; ++y) {
        warp_row(picture, from_column.data(), from_row[y], work + y * kWidth);
    }
}

void wobble(const std::uint8_t* picture, std::uint8_t* work, std::uint16_t frame,
            std::uint16_t param) {
    const std::int32_t amplitude = 8 * std::int32_t{param} + 10;
    const std::int32_t d = 13 - std::int32_t{param};
    const long double t = static_cast<long double>(frame) / d;
    const std::int32_t h = round_to_int32(amplitude * std::cos(t));
    const std::int32_t v = round_to_int32(amplitude * std::sin(t));
    const std::uint16_t start = wrap16(2 * std::int64_t{h} + 2 * kWidth * std::int64_t{v});

    // Two bytes per step for k = 0, 2, ... below 63680, from q = start + k (16 bits); a q
    // of 63999 or above repeats the picture's last two pixels. The running q only leaves
    // the picture where it passes 63999 and where it wraps to 0, so the frame is a few
    // straight copies and fills.
    constexpr std::uint32_t kLimit = 63680;
    constexpr std::uint32_t kLastPair = 63998;
    std::uint32_t k = 0;
    std::uint32_t q = start;
    while (k < kLimit) {
        const std::uint32_t steps_left = (kLimit - k) / 2;
        if (q < kLastPair + 1) {
            const std::uint32_t steps = std::min(steps_left, (kLastPair + 1 - q + 1) / 2);
            std::memcpy(work + k, picture + q, 2 * steps);
            k += 2 * steps;
            q += 2 * steps;
        } else {
            const std::uint32_t steps = std::min(steps_left, (65536 - q + 1) / 2);
            const std::uint8_t first = picture[kLastPair];
            const std::uint8_t second = picture[kLastPair + 1];
            for (std::uint32_t i = 0; i < steps; ++i) {
                work[k + 2 * i] = first;
                work[k + 2 * i + 1] = second;
            }
            k += 2 * steps;
            q = (q + 2 * steps) & 0xFFFFu;
        }
    }
}

void draw_effect_frame(Effect effect, const EffectFrame& f) {
    switch (effect.kind) {
        case EffectKind::plain_copy:
            plain_copy(f);
            return;
        case EffectKind::plasma_warp:
            plasma_warp(f.waves, f.picture.data(), f.work.data(), f.frame_counter, effect.param);
            break;
        case EffectKind::blink:
            blink(f, effect.param);
            break;
        case EffectKind::palette_slide:
            palette_slide(f, effect.param);
            break;
        case EffectKind::wobble:
            wobble(f.picture.data(), f.work.data(), f.frame_counter, effect.param);
            break;
    }
    frame_end(f);
}

}  // namespace tk
