/*
 * Checks the shape of the two wave tables that share one run of entries. It covers the start-up
 * shape from build_wave_tables and the shapes rebuild_wave_tables gives for a parameter. head and
 * tail copy the first or last n entries of one table into ints, so gmock matchers can compare them
 * with literal lists; all covers the whole shared run.
 */
#include "effects/wave_tables.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace tk {
namespace {

using ::testing::AllOf;
using ::testing::Each;
using ::testing::ElementsAreArray;
using ::testing::Ge;
using ::testing::Le;

std::vector<int> head(const std::int16_t* table, int n) {
    return {table, table + n};
}
std::vector<int> tail(const std::int16_t* table, int n) {
    // kWaveEntries is the length of one table, so this reads that table's last n entries.
    return {table + kWaveEntries - n, table + kWaveEntries};
}
std::vector<int> all(const WaveTables& t) {
    return {t.run.begin(), t.run.end()};
}

TEST(WaveTables, StartUpShape) {
    WaveTables t;
    build_wave_tables(t);
    EXPECT_THAT(head(t.wave_a(), 12),
                ElementsAreArray({20, 21, 22, 23, 24, 25, 26, 27, 28, 28, 29, 30}));
    EXPECT_THAT(head(t.wave_b(), 12),
                ElementsAreArray({39, 39, 38, 37, 36, 35, 33, 31, 29, 26, 24, 21}));
    EXPECT_THAT(tail(t.wave_a(), 6), ElementsAreArray({5, 2, 1, 3, 10, 21}));
    EXPECT_THAT(tail(t.wave_b(), 6), ElementsAreArray({29, 30, 30, 31, 31, 31}));
    // all reads the whole run, so this one bound holds for both tables at once.
    EXPECT_THAT(all(t), Each(AllOf(Ge(1), Le(39))));
    // Both extremes are reached: the amplitude is 19 around 20.
    EXPECT_EQ(*std::min_element(t.run.begin(), t.run.end()), 1);
    EXPECT_EQ(*std::max_element(t.run.begin(), t.run.end()), 39);
}

struct ParamShape {
    std::uint8_t p;
    std::vector<int> a_head;
    std::vector<int> b_head;
};

class RebuiltTables : public ::testing::TestWithParam<ParamShape> {};

// The bound is 16·p: in every listed case wave_a begins at 8·p and wave_b at 16·p, e.g. 24 and 48
// for p = 3, and no entry climbs above the latter.
TEST_P(RebuiltTables, BeginAsListedAndStayWithinTwiceTheOffset) {
    const ParamShape& c = GetParam();
    WaveTables t;
    build_wave_tables(t);
    rebuild_wave_tables(t, c.p);
    EXPECT_THAT(head(t.wave_a(), 10), ElementsAreArray(c.a_head));
    EXPECT_THAT(head(t.wave_b(), 10), ElementsAreArray(c.b_head));
    EXPECT_THAT(all(t), Each(AllOf(Ge(0), Le(16 * c.p))));
}

INSTANTIATE_TEST_SUITE_P(ByParameter, RebuiltTables,
                         ::testing::Values(ParamShape{0, std::vector<int>(10, 0),
                                                      std::vector<int>(10, 0)},
                                           ParamShape{1,
                                                      {8, 8, 9, 9, 10, 10, 11, 11, 11, 12},
                                                      {16, 16, 16, 15, 15, 14, 13, 12, 11, 10}},
                                           ParamShape{3,
                                                      {24, 26, 27, 28, 30, 31, 32, 34, 35, 36},
                                                      {48, 48, 46, 44, 42, 39, 35, 31, 27, 22}},
                                           ParamShape{7,
                                                      {56, 61, 65, 69, 73, 78, 84, 91, 98, 103},
                                                      {112, 109, 102, 91, 76, 60, 44, 29, 16, 6}}),
                         [](const auto& info) { return "p" + std::to_string(info.param.p); });

TEST(WaveTables, ParameterZeroClearsEveryEntryAndSevenEndsAt96) {
    WaveTables t;
    build_wave_tables(t);
    // With parameter 0 every entry of both tables becomes 0, not only the listed heads.
    rebuild_wave_tables(t, 0);
    EXPECT_THAT(all(t), Each(0));
    rebuild_wave_tables(t, 7);
    // With parameter 7, wave_b starts at 112 and has come down to 96 at index 1000.
    EXPECT_EQ(t.wave_b()[1000], 96);
    // A rebuild overwrites the whole run: the start-up shape does not come back.
    build_wave_tables(t);
    // A table that was built and then rebuilt must equal one rebuilt from an untouched WaveTables,
    // so the result depends only on the parameter.
    rebuild_wave_tables(t, 1);
    WaveTables fresh;
    rebuild_wave_tables(fresh, 1);
    EXPECT_EQ(t.run, fresh.run);
}

}  // namespace
}  // namespace tk
