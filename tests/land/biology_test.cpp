// Biology operators: the ratings of two cells of the known island by day and
// by night, the sun angle, and the wrapping of the neighbour cells.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "island_fixture.h"
#include "land/biology.h"

namespace {

using BiologyIsland = island_test;
using ratings = std::array<std::int32_t, biology_operator_count>;

ratings rate_all(int x, int y, std::uint16_t time) {
    land_state& l = *sim_group_get().land;
    const std::uint16_t keep = l.time;
    l.time = time;
    ratings out{};
    for (std::int32_t op = 0; op < biology_operator_count; ++op) out[op] = biology_rate(l, sim_group_get().weather, x, y, op);
    l.time = keep;
    return out;
}

TEST_F(BiologyIsland, CellsOfTheKnownIslandByDayAndNight) {
    // The cells' heights and their weather at noon, as the ratings assume.
    EXPECT_EQ(height(128, 128), 136);
    EXPECT_EQ(height(129, 128), 136);
    EXPECT_EQ(height(128, 129), 130);
    EXPECT_EQ(height(200, 37), 195);
    EXPECT_EQ(height(201, 37), 192);
    EXPECT_EQ(height(200, 38), 192);
    land().time = 720;
    EXPECT_EQ(weather_class(land(), weather(), 128 * 64, 128 * 64), 0);  // clear
    EXPECT_EQ(weather_class(land(), weather(), 200 * 64, 37 * 64), 1);   // cloudy
    land().time = 0;

    struct case_ { int x, y; std::uint16_t time; ratings expected; };
    const case_ cases[] = {
        {128, 128, 720, {36, 72, 56, 134, 133, 124, 94, 120, 89, 161, 107, 138, 103}},
        {128, 128, 0, {36, 72, 56, 0, 133, 124, 94, 120, 56, 200, 94, 146, 94}},
        {200, 37, 720, {18, 148, 14, 154, 157, 93, 85, 139, 58, 172, 108, 162, 91}},
        {200, 37, 0, {18, 148, 14, 0, 157, 93, 85, 139, 14, 242, 85, 193, 85}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(rate_all(c.x, c.y, c.time), c.expected) << "cell (" << c.x << ", " << c.y << ") time " << c.time;
        // Only the low 8 bits of the cell coordinates count.
        EXPECT_EQ(rate_all(c.x + 256, c.y - 512, c.time), c.expected);
    }
}

TEST_F(BiologyIsland, MovingSunCountsOnlyFromDawnToDusk) {
    // Operator 3 counts nothing before 352 and after 1183, so it rates 0;
    // inside the window it is at least the sun term's floor (here never 0).
    for (const std::uint16_t t : {0, 351, 1184, 1439}) EXPECT_EQ(rate_all(128, 128, t)[3], 0) << t;
    for (const std::uint16_t t : {352, 383, 1152, 1183}) EXPECT_NE(rate_all(128, 128, t)[3], 0) << t;
}

TEST(BiologySun, AngleThroughTheDay) {
    EXPECT_EQ(biology_sun_angle(720), 32);
    EXPECT_EQ(biology_sun_angle(352), 157);
    EXPECT_EQ(biology_sun_angle(1183), 196);
    EXPECT_EQ(biology_sun_angle(0), 32);
}

TEST(BiologyEdges, NeighboursWrapAroundTheMap) {
    static land_state land{};
    static std::int32_t weather[weather_integers]{};
    std::memset(land.topography, 128, sizeof land.topography);
    land.time = 0;
    // (255, 7) takes its x neighbour from (0, 7); (9, 255) its y neighbour from (9, 0).
    land.topography[0 + 256 * 7] = 138;    // dx = 80: slope 100
    land.topography[9 + 256 * 0] = 112;    // dy = -128: slope 256
    EXPECT_EQ(biology_rate(land, weather, 255, 7, 0), 100);
    EXPECT_EQ(biology_rate(land, weather, 9, 255, 0), 256);
    EXPECT_EQ(biology_rate(land, weather, 254, 7, 0), 0);
    // A cliff counted negatively for slope is not clamped: a cell at height 0
    // beside cells at 255 and 254 (the steepest slope is 130050).
    land.topography[50 + 256 * 50] = 0;
    land.topography[51 + 256 * 50] = 255;
    land.topography[50 + 256 * 51] = 254;
    const std::int32_t slope = (2040 * 2040 + 2032 * 2032) >> 6;  // 129541
    EXPECT_EQ(biology_rate(land, weather, 50, 50, 0), slope);
    EXPECT_EQ(biology_rate(land, weather, 50, 50, 7), (256 - slope + 0 + 256 + ((-128 * 11 + 2040 * 11) >> 4) + 128) / 4);
    // Lizard at night: slope negated and height; the sun term is skipped.
    EXPECT_EQ(biology_rate(land, weather, 50, 50, 11), -64642);  // -129285 / 2 truncates towards zero
}

}  // namespace
