#include "effects/frame_effects.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "effect_stage.hpp"
#include "effects/wave_tables.hpp"
#include "picture/screen.hpp"
#include "platform/headless/headless_platform.hpp"

namespace tk {
namespace {

constexpr int kArea = 64000;

struct EffectBench : tools::EffectStage {
    std::uint8_t* picture() { return picture_buffer->data(); }
    std::uint8_t* work() { return work_buffer->data(); }
    std::uint8_t* screen() { return tk::screen(platform); }
    void draw(EffectKind kind, std::uint8_t param) { draw_effect_frame({kind, param}, frame()); }
};

// Where every pixel of a frame came from: the frame is drawn twice, from a picture holding
// the low byte of each position and from one holding the high byte.
template <typename Draw>
std::vector<std::uint16_t> source_map(EffectBench& b, Draw draw) {
    std::vector<std::uint16_t> map(kArea);
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i & 0xFF);
    draw();
    for (int i = 0; i < kArea; ++i) map[i] = b.work()[i];
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i >> 8);
    draw();
    for (int i = 0; i < kArea; ++i) map[i] |= static_cast<std::uint16_t>(b.work()[i] << 8);
    return map;
}

// The warp pixel by pixel, as plainly as it can be said; table indices are read round the
// run of both tables.
std::uint16_t plasma_source(const WaveTables& t, int x, int y, std::uint16_t f, std::uint16_t p) {
    auto entry = [&](long index) {
        long i = ((index % 2002) + 2002) % 2002;
        return static_cast<long>(t.run[static_cast<std::size_t>(i)]);
    };
    auto wa = [&](long i) { return entry(i); };
    auto wb = [&](long i) { return entry(1001 + i); };
    long o = 8L * p;
    long s = wb(f);
    long a = static_cast<std::int16_t>(y + f);
    if (a > 1000) a = 1000;
    long b = static_cast<std::int16_t>(x + f);
    if (b > 1000) b = 1000;
    long row = y + (static_cast<std::uint16_t>(wb(b + s) + wa(f)) >> 1) - o;
    long col = wa(a + s) + x - o;
    long src = (320 * row + col) & 0xFFFF;
    if (src >= 64000) src -= 64000;
    return static_cast<std::uint16_t>(src);
}

TEST(PlasmaWarp, StartUpTablesWithParameterOne) {
    EffectBench b;
    auto map = source_map(b, [&] { plasma_warp(b.waves, b.picture(), b.work(), 0, 1); });
    EXPECT_EQ(map[0], 4184);
    EXPECT_EQ(map[320 * 199 + 319], 4249);
    EXPECT_EQ(map[320 * 179 + 14], 7);
}

TEST(PlasmaWarp, TablesOfParameterThree) {
    EffectBench b;
    rebuild_wave_tables(b.waves, 3);
    auto map = source_map(b, [&] { plasma_warp(b.waves, b.picture(), b.work(), 0, 3); });
    EXPECT_EQ(map[122], 1345);
}

TEST(PlasmaWarp, ZeroTablesCopyThePictureUpToFrame1000) {
    EffectBench b;
    rebuild_wave_tables(b.waves, 0);
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i * 7 + i / 320);
    for (int f = 0; f <= 1000; ++f) {
        b.work()[0] = static_cast<std::uint8_t>(~b.picture()[0]);
        plasma_warp(b.waves, b.picture(), b.work(), static_cast<std::uint16_t>(f), 0);
        ASSERT_EQ(std::memcmp(b.work(), b.picture(), kArea), 0) << "frame " << f;
    }
}

// Whole frames against the plain model, also where the indices leave the tables: after
// frame 1000, where s pushes a limited index past 1000, and where y + f turns negative.
TEST(PlasmaWarp, EveryPixelMatchesThePlainModel) {
    EffectBench b;
    struct Case {
        int tables;  // -1: start-up shape
        std::uint16_t param;
        std::uint16_t frame;
    };
    for (Case c : {Case{-1, 1, 0}, Case{-1, 1, 77}, Case{3, 3, 1}, Case{7, 7, 600}, Case{7, 7, 999},
                   Case{7, 7, 1001}, Case{5, 5, 2001}, Case{7, 7, 32700}, Case{7, 7, 32767},
                   Case{2, 2, 40000}, Case{7, 7, 65535}, Case{0, 0, 1500}}) {
        if (c.tables < 0) {
            build_wave_tables(b.waves);
        } else {
            rebuild_wave_tables(b.waves, static_cast<std::uint8_t>(c.tables));
        }
        auto map =
            source_map(b, [&] { plasma_warp(b.waves, b.picture(), b.work(), c.frame, c.param); });
        int wrong = 0;
        for (int y = 0; y < 200; ++y) {
            for (int x = 0; x < 320; ++x) {
                if (map[320 * y + x] != plasma_source(b.waves, x, y, c.frame, c.param)) ++wrong;
            }
        }
        EXPECT_EQ(wrong, 0) << "tables " << c.tables << " frame " << c.frame;
    }
}

// The wobble two bytes at a time, as plainly as it can be said.
std::vector<std::uint16_t> wobble_model(std::uint16_t f, std::uint16_t p) {
    long A = 8L * p + 10;
    long d = 13L - p;
    long double t = static_cast<long double>(f) / d;
    long h = std::lrint(A * std::cos(t));
    long v = std::lrint(A * std::sin(t));
    long start = 2 * h + 640 * v;
    std::vector<std::uint16_t> map(kArea, 0xFFFF);  // FFFF: not written
    for (long k = 0; k < 63680; k += 2) {
        long q = (start + k) & 0xFFFF;
        if (q >= 63999) q = 63998;
        map[k] = static_cast<std::uint16_t>(q);
        map[k + 1] = static_cast<std::uint16_t>(q + 1);
    }
    return map;
}

TEST(Wobble, WorkedFramesWithParameterZero) {
    EffectBench b;
    std::memset(b.work(), 0xAB, kBlockSize);
    auto frame = [&](std::uint16_t f) {
        return source_map(b, [&] { wobble(b.picture(), b.work(), f, 0); });
    };
    // Frame 0: moved by 2 x 10 pixels.
    auto map = frame(0);
    for (int k = 0; k < 63680; ++k) ASSERT_EQ(map[k], k + 20) << k;
    // Frame 61: 10 rows down; the gap the 16-bit wrap leaves repeats the last two pixels.
    map = frame(61);
    for (int k = 0; k < 4864; ++k) ASSERT_EQ(map[k], 59136 + k) << k;
    for (int k = 4864; k < 6400; ++k) ASSERT_EQ(map[k], 63998 + k % 2) << k;
    for (int k = 6400; k < 63680; ++k) ASSERT_EQ(map[k], k - 6400) << k;
    // Frame 20: 10 rows up; the last two pixels repeat while the position runs through
    // 64000..65535, then it wraps and the top of the picture comes round again.
    map = frame(20);
    for (int k = 0; k < 57600; ++k) ASSERT_EQ(map[k], k + 6400) << k;
    for (int k = 57600; k < 59136; ++k) ASSERT_EQ(map[k], 63998 + k % 2) << k;
    for (int k = 59136; k < 63680; ++k) ASSERT_EQ(map[k], k - 59136) << k;
    // The last row and the rest of the block are never written.
    for (int k = 63680; k < static_cast<int>(kBlockSize); ++k) ASSERT_EQ(b.work()[k], 0xAB) << k;
}

TEST(Wobble, EveryPairMatchesThePlainModel) {
    EffectBench b;
    for (std::uint16_t p = 0; p <= 7; ++p) {
        for (std::uint16_t f : {0, 1, 3, 13, 20, 29, 40, 61, 77, 100, 1000, 40000, 65535}) {
            auto map = source_map(b, [&] { wobble(b.picture(), b.work(), f, p); });
            auto model = wobble_model(f, p);
            int wrong = 0;
            for (int k = 0; k < 63680; ++k) wrong += map[k] != model[k];
            EXPECT_EQ(wrong, 0) << "p " << p << " frame " << f;
        }
    }
}

std::uint64_t hash_of(const std::uint8_t* frame, const ColourTable& dac) {
    HeadlessPlatform other;
    other.set_mode(VideoMode::graphics);
    std::memcpy(other.vga().frame.data(), frame, kArea);
    other.vga().dac = dac;
    return other.display_hash();
}

ColourTable white() {
    ColourTable t;
    t.fill(63);
    return t;
}

TEST(Blink, WaitsThenShowsOneWhiteRefreshThenThePicture) {
    for (std::uint16_t p : {0, 7}) {
        EffectBench b;
        for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i % 251);
        for (std::size_t i = 0; i < kPaletteBytes; ++i)
            b.palette[i] = static_cast<std::uint8_t>(i % 61);
        write_palette(b.platform, b.palette);
        std::vector<std::uint8_t> before(b.screen(), b.screen() + kArea);
        const std::uint64_t white_hash = hash_of(before.data(), white());
        const std::uint64_t picture_colours = hash_of(before.data(), b.palette);

        const Ticks start = b.platform.now();
        b.draw(EffectKind::blink, static_cast<std::uint8_t>(p));

        // The delay, then a retrace, the white one, the picture's colours, the frame end.
        const Ticks delay = Ticks{(p + 1u) * 50u} * kTicksPerMs;
        const std::uint64_t first_after_delay =
            next_retrace_after(start + delay) / kTicksPerRefresh;
        const auto& shown = b.platform.refreshes();
        ASSERT_EQ(shown.back().index, first_after_delay + 2);
        int whites = 0;
        for (const Refresh& r : shown) whites += r.hash == white_hash;
        EXPECT_EQ(whites, 1);
        EXPECT_EQ(shown[shown.size() - 2].hash, white_hash);
        EXPECT_EQ(shown.back().hash, picture_colours);
        EXPECT_EQ(b.platform.vga().dac, b.palette);
        EXPECT_EQ(std::memcmp(b.screen(), b.picture(), kArea), 0);
        EXPECT_EQ(std::memcmp(b.work(), b.picture(), kArea), 0);
    }
    // 400 ms at p = 7: the white refresh is the second one after the pause.
    EXPECT_EQ(next_retrace_after(400 * kTicksPerMs) / kTicksPerRefresh + 1, 30u);
}

TEST(PaletteSlide, ColoursMoveOneByteAlongPerFrame) {
    EffectBench b;
    for (std::size_t i = 0; i < kPaletteBytes; ++i)
        b.palette[i] = static_cast<std::uint8_t>(i * 5 + 1 + (i / 256) * 77);
    const ColourTable P = b.palette;
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i * 3);
    auto colour = [&](int i) {
        const ColourTable& dac = b.platform.vga().dac;
        return std::vector<int>{dac[3 * i], dac[3 * i + 1], dac[3 * i + 2]};
    };
    using V = std::vector<int>;

    b.frame_counter = 0;
    const Ticks start = b.platform.now();
    b.draw(EffectKind::palette_slide, 0);
    // No pause with parameter 0: a retrace before the colours, one for the frame end.
    EXPECT_EQ(b.platform.now(), next_retrace_after(next_retrace_after(start)));
    for (int i = 0; i < 85; ++i)
        ASSERT_EQ(colour(i), (V{P[3 * i], P[3 * i + 1], P[3 * i + 2]})) << i;
    EXPECT_EQ(colour(85), (V{P[255], P[0], P[1]}));
    EXPECT_EQ(colour(86), (V{P[2], P[3], P[4]}));
    // Colour 255 keeps what the loop gave it.
    EXPECT_EQ(colour(255), (V{P[253], P[254], P[255]}));
    EXPECT_EQ(std::memcmp(b.screen(), b.picture(), kArea), 0);
    EXPECT_EQ(b.palette, P);

    b.frame_counter = 1;
    b.draw(EffectKind::palette_slide, 0);
    EXPECT_EQ(colour(0), (V{P[1], P[2], P[3]}));
    EXPECT_EQ(colour(85), (V{P[0], P[1], P[2]}));

    // Frame 3 moves every colour to the next one's triple; the byte index wraps at 256.
    b.frame_counter = 3 + 256 * 7;
    b.draw(EffectKind::palette_slide, 0);
    EXPECT_EQ(colour(0), (V{P[3], P[4], P[5]}));
    EXPECT_EQ(colour(84), (V{P[255], P[0], P[1]}));
}

TEST(PaletteSlide, PausesTenMillisecondsPerParameterStep) {
    EffectBench b;
    const Ticks start = b.platform.now();
    b.draw(EffectKind::palette_slide, 3);
    EXPECT_EQ(b.platform.now(), next_retrace_after(next_retrace_after(start + 30 * kTicksPerMs)));
}

TEST(FrameEffects, EveryKindEndsWithARetraceAndTheWorkBufferOnScreen) {
    // Kinds without a name of their own draw nothing but the frame end.
    for (int kind : {1, 4, 5, 200}) {
        EffectBench b;
        for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i * 13 + 5);
        for (int i = 0; i < kArea; ++i) b.work()[i] = static_cast<std::uint8_t>(i * 11);
        const ColourTable dac = b.platform.vga().dac;
        std::vector<std::uint8_t> picture(b.picture(), b.picture() + kBlockSize);
        b.draw(static_cast<EffectKind>(kind), 2);
        EXPECT_EQ(b.platform.now(), kTicksPerRefresh) << kind;
        EXPECT_EQ(std::memcmp(b.screen(), b.work(), kArea), 0) << kind;
        EXPECT_EQ(std::memcmp(b.picture(), picture.data(), kBlockSize), 0) << kind;
        EXPECT_EQ(b.platform.vga().dac, dac) << kind;
        if (kind != 1 && kind != 4) {
            // Nothing composed: what the work buffer held goes to the screen.
            EXPECT_EQ(b.screen()[1], 11) << kind;
        }
    }
}

TEST(FrameEffects, APlainCopyWaitsForTheRetraceAndPutsThePictureOnScreen) {
    EffectBench b;
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i * 13 + 5);
    for (int i = 0; i < kArea; ++i) b.work()[i] = static_cast<std::uint8_t>(i * 11);
    const ColourTable dac = b.platform.vga().dac;
    std::vector<std::uint8_t> work(b.work(), b.work() + kBlockSize);
    b.draw(EffectKind::plain_copy, 2);
    EXPECT_EQ(b.platform.now(), kTicksPerRefresh);
    EXPECT_EQ(std::memcmp(b.screen(), b.picture(), kArea), 0);
    EXPECT_EQ(std::memcmp(b.work(), work.data(), kBlockSize), 0);
    EXPECT_EQ(b.platform.vga().dac, dac);
}

TEST(FrameEffects, DrawnFramesUseTheFrameCounterAndTheShowTables) {
    EffectBench b;
    rebuild_wave_tables(b.waves, 5);
    for (int i = 0; i < kArea; ++i) b.picture()[i] = static_cast<std::uint8_t>(i * 13 + i / 320);
    std::vector<std::uint8_t> expected(kBlockSize);
    for (std::uint16_t f : {0, 9, 1234}) {
        b.frame_counter = f;
        b.draw(EffectKind::plasma_warp, 5);
        plasma_warp(b.waves, b.picture(), expected.data(), f, 5);
        EXPECT_EQ(std::memcmp(b.screen(), expected.data(), kArea), 0) << f;
        b.draw(EffectKind::wobble, 3);
        wobble(b.picture(), expected.data(), f, 3);
        EXPECT_EQ(std::memcmp(b.screen(), expected.data(), 63680), 0) << f;
    }
}

}  // namespace
}  // namespace tk
