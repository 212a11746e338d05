// The map view: the bare island, the beings' blocks and their wrap, the
// selection ring, colours by sight, and the pulsing speaking dots.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <utility>

#include "interface/map_view.h"
#include "world_fixture.h"

namespace {

using cell = std::pair<int, int>;

// Points into the live buffer inside the group's screen memory, so what it shows changes with each
// draw_map.
std::uint8_t* map(sim_group& g) { return g.screen_base + map_buffer_at; }

// The map cells holding colour v.
std::set<cell> cells_of(sim_group& g, std::uint8_t v) {
    // Scans the whole map row by row and matches the colour exactly, so a cell painted twice
    // counts only for the colour drawn last.
    std::set<cell> out;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x)
            if (map(g)[x + 256 * y] == v) out.insert({x, y});
    return out;
}

// The nine cells around (mx, my). The & 255 wraps both axes: -1 becomes 255 and 256 becomes 0.
std::set<cell> block(int mx, int my) {
    std::set<cell> out;
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx) out.insert({(mx + dx) & 255, (my + dy) & 255});
    return out;
}

// Twelve cells, three on each side at distance 2. The corners are left out, and no cell is shared
// with the block inside.
std::set<cell> ring(int mx, int my) {
    std::set<cell> out;
    for (int k = -1; k <= 1; ++k) {
        out.insert({(mx + k) & 255, (my - 2) & 255});
        out.insert({(mx + k) & 255, (my + 2) & 255});
        out.insert({(mx - 2) & 255, (my + k) & 255});
        out.insert({(mx + 2) & 255, (my + k) & 255});
    }
    return out;
}

// Takes a by value, so the caller's set stays as it was; shared cells merge.
std::set<cell> joined(std::set<cell> a, const std::set<cell>& b) {
    a.insert(b.begin(), b.end());
    return a;
}

TEST(MapView, PulseRadiusAndOctant) {
    // The radius grows by one every 16 ticks from 3 to 6, then starts over at tick 64.
    const std::pair<std::uint32_t, std::int32_t> radii[] = {{0, 3}, {15, 3}, {16, 4}, {32, 5}, {48, 6}, {63, 6}, {64, 3}};
    for (auto [t, r] : radii) EXPECT_EQ(pulse_radius(t), r) << t;
    // Each octant spans 32 facings centred on its direction, so octant 0 runs from 240 through 255
    // to 15.
    const std::pair<std::uint8_t, std::int32_t> octants[] = {{240, 0}, {255, 0}, {0, 0}, {15, 0}, {16, 1},
                                                             {48, 2},  {64, 2},  {112, 4}, {176, 6}, {239, 7}};
    for (auto [f, o] : octants) EXPECT_EQ(facing_octant(f), o) << int(f);
}

TEST(MapView, NobodySelectedShowsTheBareIsland) {
    sim_group& g = fresh_world();
    // 256 * 7 is 0 modulo 256, so without the i >> 8 term all rows would be alike and a copy from
    // the wrong row would pass.
    for (std::uint32_t i = 0; i < 65536; ++i) g.land->topography[i] = static_cast<std::uint8_t>(i * 7 + (i >> 8));
    add_being(g, 4000, 4000);
    // Filled beforehand so that cells draw_map fails to write show up in the comparison.
    std::memset(map(g), 1, map_buffer_bytes);
    draw_map(g);
    EXPECT_EQ(std::memcmp(map(g), g.land->topography, map_buffer_bytes), 0);
}

// Cells are the location divided by 64: 16383 gives 255, 8000 gives 125 and 9000 gives 140. The
// selected being counts as seen and alone has a ring.
TEST(MapView, BlocksRingColoursAndWrap) {
    sim_group& g = fresh_world();
    g.land->time = 700;  // day: everybody awake, but nobody speaks
    add_being(g, 0, 16383);          // cell (0, 255), behind the selected being
    add_being(g, 8000, 8000, 0);     // selected, facing +x
    add_being(g, 9000, 8000);        // in front of it
    g.selected_being = 1;
    draw_map(g);
    EXPECT_EQ(cells_of(g, unseen_colour), block(0, 255));
    EXPECT_EQ(cells_of(g, seen_colour), joined(joined(block(125, 125), ring(125, 125)), block(140, 125)));
    EXPECT_EQ(cells_of(g, overlay_colour), std::set<cell>{});
    EXPECT_TRUE(block(0, 255).count({255, 254}) && block(0, 255).count({1, 0}));
    // Everywhere else the island.
    for (int i = 0; i < 65536; ++i)
        if (map(g)[i] < overlay_colour) {
            // Beings' colours are not below overlay_colour, so anything lower must be the ground,
            // level at 128 here.
            ASSERT_EQ(map(g)[i], 128) << i;
        }
}

TEST(MapView, LaterBeingsDrawOverEarlierOnes) {
    sim_group& g = fresh_world();
    add_being(g, 8000, 8000, 0);  // selected, cell 125, facing +x
    add_being(g, 7936, 8000);     // cell 124, behind it: unseen, over the ring's left side
    add_being(g, 8064, 8000);     // cell 126, in front: seen, over the block of slot 1
    g.selected_being = 0;
    draw_map(g);
    std::set<cell> unseen;
    // Slot 1 covers columns 123 to 125, but slot 2 then repaints 125 to 127, which leaves two
    // columns unseen.
    for (int x : {123, 124})
        for (int y : {124, 125, 126}) unseen.insert({x, y});
    EXPECT_EQ(cells_of(g, unseen_colour), unseen);
}

struct speaking_case {
    std::uint8_t facing;
    std::uint32_t ticks;
    bool selected;
    std::set<cell> dots;  // offsets from the cell
};

TEST(MapView, SpeakingDotsByOctantAndPulse) {
    // Facing 150 is octant 5, and tick 32 gives radius 5, hence (-5, -2) and (-2, -5). A selected
    // speaker's dots lie one cell further out: 4 instead of 3 at tick 0.
    const speaking_case cases[] = {
        {0, 0, false, {{3, -2}, {3, 2}}},
        {250, 15, false, {{3, -2}, {3, 2}}},
        {16, 0, false, {{3, 2}, {2, 3}}},
        {64, 48, false, {{2, 6}, {-2, 6}}},
        {112, 0, false, {{-3, 2}, {-3, -2}}},
        {150, 32, false, {{-5, -2}, {-2, -5}}},
        {192, 64, false, {{-2, -3}, {2, -3}}},
        {224, 16, false, {{2, -4}, {4, -2}}},
        {0, 0, true, {{4, -2}, {4, 2}}},
        {0, 63, true, {{7, -2}, {7, 2}}},
    };
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        g.land->time = 700;
        // Somebody must be selected, or the map would show only the bare island.
        add_being(g, 3000, 3000, 0);  // the viewer when the speaker is not selected
        add_being(g, 100 * 64 + 5, 50 * 64 + 5, c.facing);
        g.beings[1].speaking = 1;
        g.selected_being = c.selected ? 1 : 0;
        g.clock_ticks = c.ticks;
        draw_map(g);
        std::set<cell> want;
        for (auto [dx, dy] : c.dots) want.insert({100 + dx, 50 + dy});
        EXPECT_EQ(cells_of(g, overlay_colour), want) << int(c.facing) << " t " << c.ticks;
    }
}

TEST(MapView, SleepingOrSilentBeingsHaveNoDots) {
    const struct {
        std::uint16_t time;
        std::uint16_t speaking;
        std::uint16_t energy;
        bool dots;
    } cases[] = {{700, 0, 5000, false}, {0, 5, 5000, false}, {0, 5, 1000, true}, {700, 5, 5000, true}};
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        g.land->time = c.time;
        add_being(g, 100 * 64, 50 * 64, 0);
        g.beings[0].speaking = c.speaking;
        g.beings[0].energy = c.energy;
        // Lands in cell 46, behind the viewer, which faces +x from x = 6400, so it is drawn as
        // unseen.
        add_being(g, 3000, 3000);
        g.selected_being = 0;
        draw_map(g);
        EXPECT_EQ(cells_of(g, overlay_colour).size(), c.dots ? 2u : 0u) << c.time << " " << c.speaking;
        // The being after a speaker gets its own colour again, not the dots'.
        EXPECT_EQ(cells_of(g, unseen_colour), block(46, 46));
    }
}

}  // namespace
