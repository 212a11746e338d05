// The terrain view's column renderer, the meters and the weather overlay, on
// worlds laid out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <vector>

#include "core/sine_table.h"
#include "core/worker_pool.h"
#include "interface/meters.h"
#include "interface/terrain_view.h"
#include "interface/weather_icons.h"
#include "land/weather.h"
#include "world_fixture.h"

namespace {

std::uint8_t* terrain(sim_group& g) { return g.screen_base + terrain_buffer_at; }
std::uint8_t* map(sim_group& g) { return g.screen_base + map_buffer_at; }
std::uint8_t pixel(sim_group& g, int x, int y) { return terrain(g)[x + 512 * y]; }
std::uint8_t& topo(sim_group& g, int x, int y) { return g.land->topography[(x & 255) + 256 * (y & 255)]; }

// Number of terrain pixels that are not value v.
std::size_t pixels_other_than(sim_group& g, std::uint8_t v) {
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < terrain_buffer_bytes; ++i) n += terrain(g)[i] != v;
    return n;
}

TEST(TerrainView, NobodySelectedClearsTheBuffer) {
    sim_group& g = fresh_world(200);
    std::memset(terrain(g), 77, terrain_buffer_bytes);
    draw_terrain(g);
    EXPECT_EQ(pixels_other_than(g, 0), 0u);
}

TEST(TerrainView, FlatLandFillsEveryPixel) {
    for (std::uint8_t facing : {0, 37, 64, 128, 200}) {
        sim_group& g = fresh_world(128);
        std::memset(terrain(g), 77, terrain_buffer_bytes);
        add_being(g, 5000, 9000, facing);
        g.selected_being = 0;
        draw_terrain(g);
        EXPECT_EQ(pixels_other_than(g, 128), 0u) << int(facing);
    }
    // Land of a mark's height is painted in that mark's colour, the map
    // buffer holding the topography's own bytes there.
    sim_group& g = fresh_world(252);
    std::memcpy(map(g), g.land->topography, map_buffer_bytes);
    add_being(g, 100, 100, 90);
    g.selected_being = 0;
    draw_terrain(g);
    EXPECT_EQ(pixels_other_than(g, 252), 0u);
}

TEST(TerrainView, EyeHeightIsTheBeingsCellRaisedToTheWaterLevel) {
    sim_group& g = fresh_world(100);
    add_being(g, 64 * 10 + 5, 64 * 20 + 63);
    EXPECT_EQ(terrain_eye_height(g, g.beings[0]), 128);
    topo(g, 10, 20) = 170;
    EXPECT_EQ(terrain_eye_height(g, g.beings[0]), 170);
}

TEST(TerrainView, LocationsBeyondTheWorldWrapOntoTheMap) {
    // A file may hold locations up to 65535: cell 1023 is read as cell 255.
    sim_group& g = fresh_world(128);
    topo(g, 255, 255) = 180;
    add_being(g, 65535, 65535);
    g.selected_being = 0;
    EXPECT_EQ(terrain_eye_height(g, g.beings[0]), 180);
    draw_terrain(g);
    EXPECT_EQ(pixel(g, 256, 511), 128);
}

TEST(TerrainView, FacingZeroSamplesOneMapRowPerEightColumns) {
    // Facing 0 looks along +x: screen column c follows map row
    // by + ((c - 256) >> 3), interpolated towards the next row by (c - 256) & 7.
    for (int raised_offset : {5, -3}) {
        sim_group& g = fresh_world(128);
        const int bx = 40, by = 100;
        add_being(g, bx * 64 + 10, by * 64 + 10, 0);
        g.selected_being = 0;
        for (int x = 0; x < 256; ++x) topo(g, x, by + raised_offset) = 200;
        draw_terrain(g);
        const int c = 256 + 8 * raised_offset;
        for (int y : {0, 100, 256, 511}) {
            EXPECT_EQ(pixel(g, c, y), 200) << c << "," << y;       // on the raised row
            EXPECT_EQ(pixel(g, c - 1, y), 191) << c - 1 << "," << y;  // 7/8 of the way to it
            EXPECT_EQ(pixel(g, c + 8, y), 128) << c + 8 << "," << y;  // past it
        }
    }
}

TEST(TerrainView, FacingSixtyFourLooksAlongY) {
    // Looking along +y, the being's right-hand side is -x: column c follows
    // map column bx - ((c - 256) >> 3) for the columns on a cell boundary.
    sim_group& g = fresh_world(128);
    const int bx = 40, by = 100;
    add_being(g, bx * 64, by * 64, 64);
    g.selected_being = 0;
    for (int y = 0; y < 256; ++y) topo(g, bx - 3, y) = 210;
    draw_terrain(g);
    EXPECT_EQ(pixel(g, 256 + 24, 300), 210);
    EXPECT_EQ(pixel(g, 256 - 24, 300), 128);
    EXPECT_EQ(pixel(g, 256, 300), 128);
}

TEST(TerrainView, MarksColourTheirCellsAndTheBeingStandsOnRow256) {
    // Flat land, facing 0: step k of the middle column samples the cell
    // (bx + (k - 464) / 4) and paints row 720 - k, so the being's own cell is
    // rows 256 up to 253 and cell bx + n is rows 256 - 4n up to 253 - 4n.
    sim_group& g = fresh_world(128);
    const int bx = 60, by = 70;
    add_being(g, bx * 64, by * 64, 0);
    g.selected_being = 0;
    std::uint8_t* m = map(g);
    auto mark = [&](int x, int y, std::uint8_t v) { m[(x & 255) + 256 * (y & 255)] = v; };
    mark(bx, by, 255);
    mark(bx + 20, by, 254);       // a mark on the cell itself wins over its neighbour's
    mark(bx + 21, by, 255);
    mark(bx + 31, by, 252);       // right neighbour of cell bx + 30 ...
    mark(bx + 30, by + 1, 254);   // ... and its lower neighbour, found later, wins
    draw_terrain(g);
    const struct {
        int row;
        std::uint8_t colour;
    } cases[] = {
        {261, 128}, {260, 255}, {257, 255}, {256, 255}, {253, 255}, {252, 128},
        {181, 128}, {180, 254}, {177, 254}, {176, 254}, {173, 254}, {172, 255}, {169, 255}, {168, 128},
        {136, 254}, {133, 254}, {132, 252}, {129, 252}, {128, 128},
    };
    for (const auto& c : cases) EXPECT_EQ(pixel(g, 256, c.row), c.colour) << "row " << c.row;
    // The mark reaches the columns of the row above (by - 1, as a lower
    // neighbour) and of its own row: columns 248 to 263.
    EXPECT_EQ(pixel(g, 247, 256), 128);
    EXPECT_EQ(pixel(g, 248, 256), 255);
    EXPECT_EQ(pixel(g, 263, 256), 255);
    EXPECT_EQ(pixel(g, 264, 256), 128);
}

// The columns are drawn in strips on the worker threads: rough land with marks
// gives the same picture on one thread and on seven.
TEST(TerrainView, SamePictureOnAnyThreadCount) {
    sim_group& g = fresh_world();
    std::mt19937 rng(99);
    for (auto& h : g.land->topography) h = static_cast<std::uint8_t>(60 + rng() % 140);
    for (int k = 0; k < 400; ++k) map(g)[rng() % map_buffer_bytes] = static_cast<std::uint8_t>(first_mark_colour + rng() % 4);
    g.selected_being = static_cast<std::int32_t>(add_being(g, 5000, 9000, 37));
    std::vector<std::vector<std::uint8_t>> pictures;
    for (std::uint32_t threads : {1u, 7u, 2u}) {
        sim_threads_set(threads);
        std::memset(terrain(g), 0, terrain_buffer_bytes);
        draw_terrain(g);
        pictures.emplace_back(terrain(g), terrain(g) + terrain_buffer_bytes);
    }
    sim_threads_set(0);
    EXPECT_EQ(pictures[0], pictures[1]);
    EXPECT_EQ(pictures[0], pictures[2]);
    EXPECT_GT(pixels_other_than(g, 0), terrain_buffer_bytes / 2);
}

// The column renderer as the rule states it: the cell loaded afresh at every
// step (the same heights and mark as keeping them within a cell) and each
// step painting its pixels directly.
void terrain_by_the_rule(sim_group& g, std::uint8_t* out) {
    const being& b = g.beings[g.selected_being];
    const int bx = b.location_x >> 6, by = b.location_y >> 6;
    const int P = sine_table[(b.facing + 128) & 255] / 105;
    const int Q = sine_table[(b.facing + 192) & 255] / 105;
    const int E = std::max<int>(topo(g, bx, by), 128);
    const std::uint8_t* T = g.land->topography;
    const std::uint8_t* M = map(g);
    for (int c = 0; c < 512; ++c) {
        const int i = c - 256;
        int lowest = 511, horizon = E + 720;
        int fx = i * P + 928 * Q + 524288, fy = 524288 - i * Q + 928 * P;
        for (;;) {
            const int cx = fx >> 11, cy = fy >> 11, wx = (fx >> 8) & 7, wy = (fy >> 8) & 7;
            const int X0 = (bx + cx + 768) & 255, X1 = (bx + cx + 769) & 255;
            const int Y0 = (by + cy + 768) & 255, Y1 = (by + cy + 769) & 255;
            const int h00 = T[X0 + 256 * Y0], h10 = T[X1 + 256 * Y0], h01 = T[X0 + 256 * Y1], h11 = T[X1 + 256 * Y1];
            const int dX = (h10 - h00) * 8, dY = (h01 - h00) * 8, dXY = h11 - h10 - h01 + h00;
            int m = M[X0 + 256 * Y0];
            if (m < 252) {
                if (M[X1 + 256 * Y0] >= 252) m = M[X1 + 256 * Y0];
                if (M[X0 + 256 * Y1] >= 252) m = M[X0 + 256 * Y1];
                if (M[X1 + 256 * Y1] >= 252) m = M[X1 + 256 * Y1];
            }
            const int z = h00 + ((dX * wx + dY * wy + dXY * wx * wy) >> 6);
            const int R = horizon - z;
            for (; lowest >= std::max(R, 0); --lowest) out[c + 512 * lowest] = static_cast<std::uint8_t>(m >= 252 ? m : z);
            if (lowest < 0) break;
            horizon -= 1;
            fx -= 2 * Q;
            fy -= 2 * P;
        }
    }
}

TEST(TerrainView, MatchesTheRuleOnVariedViews) {
    // Rough land over the whole range of heights, and smooth hills rising out
    // of deep water to peaks of mark heights; the map buffer holds the land's
    // own bytes as the map view leaves them, with scattered marks and 3 x 3
    // blocks in front of each viewer. Eight columns are marched together, so
    // neighbouring columns that end many steps apart (on the rough land) and
    // every strip's last columns are compared too.
    const struct {
        std::uint16_t x, y;
        std::uint8_t facing;
    } views[] = {{5000, 9000, 37}, {0, 0, 0},        {16383, 16383, 64}, {65535, 100, 128},
                 {8192, 3000, 191}, {12000, 12000, 255}, {700, 15000, 100}, {9000, 9000, 1}};
    for (bool hills : {false, true}) {
        sim_group& g = fresh_world();
        std::mt19937 rng(hills ? 7 : 8);
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const int smooth = 128 + (sine_of(3u * x) + sine_of(5u * y + x)) / 256;
                topo(g, x, y) = static_cast<std::uint8_t>(hills ? std::clamp(smooth, 0, 255) : int(rng() % 256));
            }
        std::memcpy(map(g), g.land->topography, map_buffer_bytes);
        for (int k = 0; k < 300; ++k) map(g)[rng() % map_buffer_bytes] = static_cast<std::uint8_t>(first_mark_colour + rng() % 4);
        // Marks along the map's first row and column, neighbours across the
        // wrap of the cells on its last row and column.
        for (int k = 0; k < 256; k += 5) {
            map(g)[k] = static_cast<std::uint8_t>(first_mark_colour + k % 4);
            map(g)[256 * k] = static_cast<std::uint8_t>(first_mark_colour + k % 3);
        }
        for (const auto& v : views)
            for (int dy = 0; dy < 3; ++dy)
                for (int dx = 0; dx < 3; ++dx)
                    map(g)[(((v.x >> 6) + 6 + dx) & 255) + 256 * (((v.y >> 6) + dy) & 255)] = v.facing & 1 ? 255 : 254;
        for (const auto& v : views) {
            g.number_beings = 0;
            g.selected_being = static_cast<std::int32_t>(add_being(g, v.x, v.y, v.facing));
            std::vector<std::uint8_t> expected(terrain_buffer_bytes, 17);
            terrain_by_the_rule(g, expected.data());
            std::memset(terrain(g), 99, terrain_buffer_bytes);
            draw_terrain(g);
            std::size_t wrong = 0, first = 0;
            for (std::size_t k = terrain_buffer_bytes; k-- > 0;)
                if (terrain(g)[k] != expected[k]) ++wrong, first = k;
            EXPECT_EQ(wrong, 0u) << "hills " << hills << ", view " << v.x << "," << v.y << " facing " << int(v.facing)
                                 << ": first at column " << first % 512 << " row " << first / 512;
        }
    }
}

TEST(TerrainView, NearerGroundHidesWhatLiesBehind) {
    // A ridge of 200 four cells ahead shows in the middle column on open
    // land, and not at all behind a wall of 250 two cells ahead.
    for (bool wall : {false, true}) {
        sim_group& g = fresh_world(128);
        const int bx = 60, by = 70;
        add_being(g, bx * 64, by * 64, 0);
        g.selected_being = 0;
        for (int y = 0; y < 256; ++y) topo(g, bx + 4, y) = 200;
        if (wall)
            for (int y = 0; y < 256; ++y) topo(g, bx + 2, y) = 250;
        draw_terrain(g);
        int ridge_rows = 0, wall_rows = 0;
        for (int row = 0; row < 512; ++row) {
            ridge_rows += pixel(g, 256, row) == 200;
            wall_rows += pixel(g, 256, row) == 250;
        }
        EXPECT_EQ(ridge_rows > 0, !wall);
        EXPECT_EQ(wall_rows > 0, wall);
        EXPECT_EQ(pixel(g, 256, 511), 128);
    }
}

// Meters ----------------------------------------------------------------

bool ink_at(sim_group& g, int x, int y) { return pixel(g, x, y) == ink_colour; }

std::size_t ink_in(sim_group& g, int x0, int y0, int x1, int y1) {
    std::size_t n = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) n += ink_at(g, x, y);
    return n;
}

TEST(Meters, WithoutSelectionOnlyTheLeftInstruments) {
    sim_group& g = fresh_world();
    add_being(g, 1000, 1000);
    draw_meters(g);
    EXPECT_EQ(ink_in(g, 400, 0, 511, 511), 0u);
    EXPECT_EQ(ink_in(g, 0, 95, 511, 511), 0u);
    EXPECT_TRUE(ink_at(g, 5, 5));
    EXPECT_TRUE(ink_at(g, 45, 45));
    EXPECT_FALSE(ink_at(g, 6, 5));  // the frame is dotted
    for (int y = 41; y <= 45; ++y) EXPECT_TRUE(ink_at(g, 25, y));  // the tick of n = 0
    for (int x = 41; x <= 45; ++x) EXPECT_TRUE(ink_at(g, x, 25));  // the tick of n = 3

    g.selected_being = 0;
    draw_meters(g);
    EXPECT_TRUE(ink_at(g, 466, 5));
    EXPECT_TRUE(ink_at(g, 430, 45));
    EXPECT_TRUE(ink_at(g, 456, 25));
}

TEST(Meters, HandsAndDials) {
    sim_group& g = fresh_world();
    g.land->time = 0;
    draw_meters(g);
    for (int y = 12; y <= 25; ++y) EXPECT_TRUE(ink_at(g, 25, y)) << y;  // both hands up
    EXPECT_FALSE(ink_at(g, 25, 11));
    for (int x = 26; x <= 32; ++x) EXPECT_FALSE(ink_at(g, x, 25)) << x;
    for (int y = 21; y <= 25; ++y) EXPECT_TRUE(ink_at(g, 33, y)) << y;  // the dials at day 0
    for (int y = 21; y <= 25; ++y) EXPECT_TRUE(ink_at(g, 17, y)) << y;

    g = fresh_world();
    g.land->time = 180;
    draw_meters(g);
    for (int x = 25; x <= 35; ++x) EXPECT_TRUE(ink_at(g, x, 25)) << x;  // hour hand at angle 64
    EXPECT_FALSE(ink_at(g, 36, 25));
    for (int y = 12; y <= 25; ++y) EXPECT_TRUE(ink_at(g, 25, y)) << y;  // minute hand up again
    for (int y = 15; y <= 24; ++y) EXPECT_TRUE(ink_at(g, 25, y));

    // Day 7: the month needle has turned a quarter, to the right.
    g = fresh_world();
    g.land->date[0] = 7;
    draw_meters(g);
    for (int x = 33; x <= 37; ++x) EXPECT_TRUE(ink_at(g, x, 25)) << x;
    EXPECT_FALSE(ink_at(g, 33, 22));
}

TEST(Meters, SpeedEnergyGenesAndSex) {
    const struct {
        std::uint8_t speed;
        std::uint16_t energy;
        std::uint16_t genetics;
    } cases[] = {{0, 127, 0}, {10, 3855, 0xFFFF}, {1, 128, 0x0001}, {39, 3840, 0x4002}};
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        add_being(g, 3000, 3000);
        g.beings[0].speed = c.speed;
        g.beings[0].energy = c.energy;
        g.beings[0].genetics = c.genetics;
        g.selected_being = 0;
        draw_meters(g);
        SCOPED_TRACE(c.genetics);
        // Speed: a mark on row 45 - speed inside the speed frame.
        EXPECT_EQ(ink_in(g, 431, 6, 437, 44), c.speed ? 7u : 0u);
        if (c.speed) {
            EXPECT_EQ(ink_in(g, 431, 45 - c.speed, 437, 45 - c.speed), 7u);
        }
        // Energy: a mark on row 45 - energy / 128 when above 127.
        const std::size_t energy_ink = ink_in(g, 449, 6, 455, 44);
        EXPECT_EQ(energy_ink, c.energy > 127 ? 7u : 0u);
        if (c.energy == 3855) {
            EXPECT_EQ(ink_in(g, 449, 15, 455, 15), 7u);
        }
        // Genes: one bar for 1 or 2, two for 3.
        for (int k = 0; k < 8; ++k) {
            const unsigned gene = (c.genetics >> (2 * k)) & 3u;
            EXPECT_EQ(ink_in(g, 448, 56 + 5 * k, 456, 56 + 5 * k), gene ? 9u : 0u) << k;
            EXPECT_EQ(ink_in(g, 448, 57 + 5 * k, 456, 57 + 5 * k), gene == 3 ? 9u : 0u) << k;
        }
        // Sex sign: the female cross below the triangle, or the male arrow.
        const bool female = (c.genetics & 3u) == 3u;
        EXPECT_EQ(ink_at(g, 486, 86), female);
        EXPECT_EQ(ink_at(g, 495, 66), !female);
        EXPECT_TRUE(ink_at(g, 481, 70) && ink_at(g, 486, 81) && ink_at(g, 491, 70));
    }
}

TEST(Meters, OutOfRangeValuesFromAFileStayInTheirFrames) {
    // A file may hold speed 255 and energy 65535; their marks stop at the
    // top row of the frame, and nothing lands outside the buffer.
    for (std::uint16_t energy : {5247, 5248, 65535}) {
        sim_group& g = fresh_world();
        add_being(g, 3000, 3000);
        g.beings[0].speed = 255;
        g.beings[0].energy = energy;
        g.selected_being = 0;
        draw_meters(g);
        EXPECT_EQ(ink_in(g, 431, 5, 437, 5), 7u);
        EXPECT_EQ(ink_in(g, 449, 5, 455, 5), 7u);
        EXPECT_EQ(ink_in(g, 431, 6, 437, 44), 0u);
        EXPECT_EQ(ink_in(g, 449, 6, 455, 44), 0u);  // 5247 >> 7 = 40 is row 5 without the limit
    }
}

TEST(Meters, FacingNeedle) {
    const struct {
        std::uint8_t facing;
        int end_x, end_y;
    } cases[] = {{0, 499, 25}, {64, 486, 38}, {128, 473, 25}, {192, 486, 12}};
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        add_being(g, 3000, 3000, c.facing);
        g.selected_being = 0;
        draw_meters(g);
        EXPECT_TRUE(ink_at(g, c.end_x, c.end_y)) << int(c.facing);
    }
}

TEST(Meters, WeatherPictureOfTheSelectedBeingsPlace) {
    sim_group& g = fresh_world();
    add_being(g, 5000, 7000);
    g.land->time = 700;  // day
    g.weather[256 * (5000 / 128) + 2 * (7000 / 128)] = 200000;
    for (int selected : {-1, 0}) {
        g.selected_being = selected;
        std::memset(terrain(g), 0, terrain_buffer_bytes);
        draw_meters(g);
        const std::int32_t w = selected < 0 ? weather_class(*g.land, g.weather, 0, 0)
                                            : weather_class(*g.land, g.weather, 5000, 7000);
        EXPECT_EQ(w, selected < 0 ? 0 : 2);
        for (int r = 0; r < 32; ++r)
            for (int j = 0; j < 32; ++j)
                ASSERT_EQ(ink_at(g, 5 + j, 55 + r), ((weather_icons[w][r] >> (31 - j)) & 1u) != 0) << r << "," << j;
    }
}

TEST(WeatherOverlay, Thresholds) {
    sim_group& g = fresh_world();
    const struct {
        int wx, wy;
        std::int32_t p;
        bool cloud, rain;
    } cases[] = {{0, 0, 32768, false, false}, {1, 0, 32769, true, false},  {2, 0, 98304, true, false},
                 {3, 0, 98305, true, true},   {127, 127, 1 << 30, true, true}, {5, 9, -200000, false, false}};
    for (const auto& c : cases) g.weather[256 * c.wx + 2 * c.wy] = c.p;
    std::memset(map(g), 128, map_buffer_bytes);
    draw_weather_overlay(g);
    std::size_t dots = 0;
    for (std::uint32_t i = 0; i < map_buffer_bytes; ++i) dots += map(g)[i] == overlay_colour;
    EXPECT_EQ(dots, 6u);
    for (const auto& c : cases) {
        EXPECT_EQ(map(g)[(2 * c.wx + 1) + 256 * (2 * c.wy + 1)] == overlay_colour, c.cloud) << c.p;
        EXPECT_EQ(map(g)[(2 * c.wx) + 256 * (2 * c.wy)] == overlay_colour, c.rain) << c.p;
    }
}

}  // namespace
