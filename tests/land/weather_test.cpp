// Weather: the field settled over the known island, the class boundaries of
// time and pressure, the wrapping of world places, and the in-place step
// (transposed target, wrap-around) against the rule written out literally.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

#include "core/random.h"
#include "island_fixture.h"

namespace {

std::int32_t p_of(const std::int32_t* w, int wx, int wy) { return w[256 * (wx & 127) + 2 * (wy & 127)]; }
std::int32_t d_of(const std::int32_t* w, int wx, int wy) { return w[256 * (wx & 127) + 2 * (wy & 127) + 1]; }

using WeatherIsland = island_test;

TEST_F(WeatherIsland, InitialisedFieldOverTheKnownIsland) {
    const std::int32_t* w = weather();
    EXPECT_EQ(w[weather_sum_index], -110);
    std::int32_t low = std::numeric_limits<std::int32_t>::max(), high = std::numeric_limits<std::int32_t>::min();
    int clear = 0, cloudy = 0, rain = 0;
    for (int wx = 0; wx < 128; ++wx)
        for (int wy = 0; wy < 128; ++wy) {
            const std::int32_t p = weather_pressure(w, wx, wy);
            EXPECT_EQ(p, p_of(w, wx, wy));
            low = std::min(low, p);
            high = std::max(high, p);
            (p > 98304 ? rain : p > 32768 ? cloudy : clear)++;
        }
    EXPECT_EQ(low, -91672);
    EXPECT_EQ(high, 109308);
    EXPECT_EQ(clear, 14511);
    EXPECT_EQ(cloudy, 1864);
    EXPECT_EQ(rain, 9);
    struct cell { int wx, wy; std::int32_t p, d; };
    for (const cell c : {cell{0, 0, 30552, -8192}, {1, 0, 34148, -11520}, {0, 1, 9092, -4096}, {64, 64, -7899, -28928},
                         {127, 127, 45217, -8960}, {100, 20, 19177, -31744}}) {
        EXPECT_EQ(weather_pressure(w, c.wx, c.wy), c.p) << c.wx << ", " << c.wy;
        EXPECT_EQ(d_of(w, c.wx, c.wy), c.d) << c.wx << ", " << c.wy;
    }
}

// A field of our own for the class rules: the land record and the weather.
struct class_world {
    land_state land{};
    std::int32_t weather[weather_integers]{};
};

TEST(WeatherClass, TimeOfDayAndPressureBoundaries) {
    static class_world world;
    struct time_case { std::uint16_t time; std::int32_t base; };  // base -1: dawn or dusk
    const time_case times[] = {{0, 3},    {351, 3},  {352, -1},  {383, -1}, {384, 0},   {720, 0},
                               {1151, 0}, {1152, -1}, {1183, -1}, {1184, 3}, {1439, 3}};
    struct pressure_case { std::int32_t p, offset; };
    const pressure_case pressures[] = {{std::numeric_limits<std::int32_t>::min(), 0}, {-5, 0}, {32768, 0}, {32769, 1},
                                       {98304, 1}, {98305, 2}, {std::numeric_limits<std::int32_t>::max(), 2}};
    for (const auto& t : times)
        for (const auto& pc : pressures) {
            world.land.time = t.time;
            world.weather[256 * 3 + 2 * 5] = pc.p;  // weather cell (3, 5): world (3 * 128, 5 * 128)
            EXPECT_EQ(weather_class(world.land, world.weather, 3 * 128 + 77, 5 * 128 + 127),
                      t.base < 0 ? 6 : t.base + pc.offset)
                << "time " << t.time << " pressure " << pc.p;
        }
}

TEST(WeatherClass, WorldPlacesWrapOntoTheField) {
    static class_world world;
    world.land.time = 720;
    // Mark weather column wx with cloud (its x) in row 9, so the class tells the column read.
    const int columns[] = {0, 1, 126, 127};
    for (const int wx : columns) world.weather[256 * wx + 2 * 9] = 40000;
    struct place { std::int32_t x; int wx; };
    const place places[] = {{-64, 127}, {16383, 127}, {127, 0}, {128, 1}, {0, 0}, {-1, 127}, {16384, 0},
                            {-16384, 0}, {-129, 126}, {std::numeric_limits<std::int32_t>::min(), 0},
                            {std::numeric_limits<std::int32_t>::max(), 127}};
    for (const auto& pl : places) {
        for (const int wx : columns) world.weather[256 * wx + 2 * 9] = (wx == pl.wx) ? 40000 : 0;
        EXPECT_EQ(weather_class(world.land, world.weather, pl.x, 9 * 128), 1) << "x " << pl.x;
    }
    // The same along y: row 127 from y = -64.
    world.weather[256 * 127 + 2 * 9] = 0;
    world.weather[256 * 4 + 2 * 127] = 200000;
    EXPECT_EQ(weather_class(world.land, world.weather, 4 * 128, -64), 2);
    EXPECT_EQ(weather_class(world.land, world.weather, 4 * 128, 16383), 2);
    EXPECT_EQ(weather_class(world.land, world.weather, 4 * 128, 0), 0);
}

// One step exactly as the rule reads: a outer, b inner, in place, the change
// landing on (b, a), all arithmetic modulo 2^32 and shifts flooring.
void literal_step(std::vector<std::int32_t>& w) {
    auto P = [&](int x, int y) -> std::int32_t& { return w[256 * (x & 127) + 2 * (y & 127)]; };
    auto D = [&](int x, int y) { return w[256 * (x & 127) + 2 * (y & 127) + 1]; };
    auto wrapped = [](std::int64_t v) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(v)); };
    const std::int64_t avg = static_cast<std::int64_t>(w[32768]) >> 7;
    std::int64_t sum = 0;
    for (int a = 0; a < 128; ++a)
        for (int b = 0; b < 128; ++b) {
            const std::int32_t delta = wrapped(static_cast<std::int64_t>(D(a, b)) + P(a - 1, b) - P(a + 1, b) + P(a, b - 1) - P(a, b + 1));
            const std::int32_t change = wrapped(static_cast<std::int64_t>(delta) - avg) >> 7;
            P(b, a) = wrapped(static_cast<std::int64_t>(P(b, a)) + change);
            sum = wrapped(sum + delta);
        }
    w[32768] = wrapped(sum);
}

std::vector<std::int32_t> field_of(const sim_group& g) { return {g.weather, g.weather + weather_integers}; }

TEST_F(WeatherIsland, StepFollowsTheRuleOnWildFields) {
    sim_group& g = group();
    const std::vector<std::int32_t> keep = field_of(g);
    random_seed s{{0x0BAD, 0xF00D}};
    auto draw32 = [&] { return static_cast<std::int32_t>((static_cast<std::uint32_t>(random16(s)) << 16) | random16(s)); };
    // Full-range values make every sum wrap; small ones keep it near the island's scale.
    for (const int scale_shift : {0, 12}) {
        for (std::uint32_t i = 0; i < weather_integers; ++i) g.weather[i] = draw32() >> scale_shift;
        std::vector<std::int32_t> expected = field_of(g);
        for (int step = 0; step < 3; ++step) {
            literal_step(expected);
            weather_step(g);
            ASSERT_EQ(field_of(g), expected) << "shift " << scale_shift << " step " << step;
        }
    }
    std::copy(keep.begin(), keep.end(), g.weather);
}

TEST_F(WeatherIsland, InitKeepsTheRunningSumOfThePreviousWorld) {
    sim_group& g = group();
    const std::vector<std::int32_t> keep = field_of(g);
    // A second init over the settled field starts from S = -110, not 0.
    std::vector<std::int32_t> expected = keep;
    for (int wx = 0; wx < 128; ++wx)
        for (int wy = 0; wy < 128; ++wy) expected[256 * wx + 2 * wy] = 0;  // D is re-derived unchanged
    for (int i = 0; i < 256; ++i) literal_step(expected);
    weather_init(g);
    EXPECT_EQ(field_of(g), expected);
    EXPECT_NE(field_of(g), keep);
    std::copy(keep.begin(), keep.end(), g.weather);
}

}  // namespace
