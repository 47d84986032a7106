#include "effects/effect_choice.hpp"

#include <gtest/gtest.h>

#include "platform/cp437.hpp"

namespace tk {
namespace {

struct NameCase {
    const char* utf8_name;
    int kind;
    int param;
    int rebuilt_with;  // -1: the wave tables are left as they were
};

void PrintTo(const NameCase& c, std::ostream* os) {
    *os << c.utf8_name;
}

class EffectChoice : public ::testing::TestWithParam<NameCase> {};

TEST_P(EffectChoice, KindParameterAndTables) {
    const NameCase& c = GetParam();
    WaveTables waves;
    build_wave_tables(waves);
    const WaveTables start_up = waves;

    const std::string name = cp437::text(c.utf8_name);
    std::string caller_copy = name;
    const Effect effect = choose_effect(caller_copy, waves);

    EXPECT_EQ(static_cast<int>(effect.kind), c.kind);
    EXPECT_EQ(effect.param, c.param);
    EXPECT_EQ(caller_copy, name);
    WaveTables expected = start_up;
    if (c.rebuilt_with >= 0)
        rebuild_wave_tables(expected, static_cast<std::uint8_t>(c.rebuilt_with));
    EXPECT_EQ(waves.run, expected.run);
}

INSTANTIATE_TEST_SUITE_P(
    Names, EffectChoice,
    ::testing::Values(
        // The keywords; their sums start at the keyword's last letter.
        NameCase{"PLASMA01.PCX", 1, 3, 3}, NameCase{"PLASMA.PCX", 1, 2, 2},
        NameCase{"PLASMA", 1, 1, 1},  // "A" alone: 65
        NameCase{"VILKKU.PCX", 2, 6, -1}, NameCase{"VILKKU1.PCX", 2, 7, -1},
        NameCase{"LIUKUU.PCX", 3, 6, -1}, NameCase{"PYÖRII.PCX", 4, 4, -1},
        NameCase{"PYÖRII1.PCX", 4, 3, -1}, NameCase{"MITÄÄN.PCX", 0, 0, -1},
        NameCase{"MITÄÄN12.PCX", 0, 0, -1}, NameCase{"MITÄÄN", 0, 0, -1},
        // Any other name: the whole name's sum; 5..7 show the picture as it is.
        NameCase{"KUVA.PCX", 0, 0, -1}, NameCase{"LOGO.PCX", 2, 2, -1},
        NameCase{"TITLE.PCX", 3, 3, -1}, NameCase{"PIC1.PCX", 0, 6, -1},
        NameCase{"PIC4.PCX", 1, 1, -1},  // the plasma warp without a rebuild
        NameCase{"PLASM.PCX", 0, 6, -1}, NameCase{"A.PCX", 2, 2, -1}, NameCase{"", 0, 0, -1},
        // Exact bytes only: lower case, lower-case umlauts, a leading space.
        NameCase{"plasma01.pcx", 0, 0, -1}, NameCase{"Plasma01.PCX", 0, 0, -1},
        NameCase{"PYöRII.PCX", 2, 2, -1}, NameCase{"MITääN.PCX", 1, 1, -1},
        NameCase{"PYORII.PCX", 0, 5, -1}, NameCase{" PLASMA.PCX", 0, 7, -1}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(EffectChoice, KeywordsAreTheCodePage437Bytes) {
    WaveTables waves;
    EXPECT_EQ(choose_effect("\x4D\x49\x54\x8E\x8E\x4E.PCX", waves),
              (Effect{EffectKind::plain_copy, 0}));
    EXPECT_EQ(choose_effect("\x50\x59\x99\x52\x49\x49.PCX", waves),
              (Effect{EffectKind::wobble, 4}));
    // The UTF-8 spelling of the same name is other bytes and falls to the name sum.
    EXPECT_NE(choose_effect("PY\xC3\x96RII.PCX", waves).kind, EffectKind::wobble);
}

TEST(EffectChoice, DefaultPlasmaKeepsTheTablesOfTheLastPlasmaPicture) {
    WaveTables waves;
    build_wave_tables(waves);
    choose_effect("PLASMA01.PCX", waves);
    const WaveTables after_plasma = waves;
    EXPECT_EQ(choose_effect("PIC4.PCX", waves).kind, EffectKind::plasma_warp);
    EXPECT_EQ(waves.run, after_plasma.run);
}

}  // namespace
}  // namespace tk
