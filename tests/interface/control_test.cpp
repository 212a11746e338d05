// Control input: the zones of the terrain window, the held button in both
// windows, the keys and selection commands, and the moves on a being.
#include <gtest/gtest.h>

#include "interface/control.h"
#include "world_fixture.h"

namespace {

TEST(ControlZone, QuartersAndCtrlZones) {
    const struct {
        std::int32_t x, y;
        std::uint8_t ctrl;
        std::int32_t zone;
    } cases[] = {
        {256, 100, 0, 2}, {256, 400, 0, 1}, {100, 256, 0, 3}, {400, 256, 0, 4}, {256, 256, 0, 3},
        {0, 0, 0, 3},     {511, 0, 0, 2},   {0, 511, 0, 3},   {511, 511, 0, 1}, {300, 212, 0, 2},  // on x + y = 512
        {300, 213, 0, 4}, {200, 200, 0, 3}, {-5, 900, 0, 1},  {900, -5, 0, 4},
        {256, 50, 1, 6},  {256, 200, 1, 5}, {100, 50, 1, 0},  {256, 300, 1, 0}, {128, 50, 1, 0},
        {129, 0, 1, 6},   {383, 127, 1, 6}, {383, 128, 1, 5}, {200, 255, 1, 5}, {200, 256, 1, 0},
        {384, 50, 1, 0},  {200, -40, 1, 6},
    };
    for (const auto& c : cases)
        EXPECT_EQ(control_zone(c.x, c.y, c.ctrl), c.zone) << c.x << "," << c.y << " ctrl " << int(c.ctrl);
}

TEST(BeingMove, Examples) {
    being b{};
    b.location_x = 16350;
    b.facing = 0;
    being_move(b, 32, 1);
    EXPECT_EQ(b.location_x, 0);  // snapped to the opposite edge, not 18
    EXPECT_EQ(b.location_y, 0);

    b = being{};
    b.location_x = 50;
    being_move(b, 3, 2);
    EXPECT_EQ(b.location_x, 16383);

    b = being{};
    being_move(b, 1, 0);
    EXPECT_EQ(b.facing, 255);
    being_move(b, -1, 0);
    EXPECT_EQ(b.facing, 0);
    being_move(b, -300, 0);
    EXPECT_EQ(b.facing, 300 & 255);
}

TEST(BeingMove, WalksAndShifts) {
    const struct {
        std::uint8_t facing;
        std::int32_t amount;
        std::uint8_t mode;
        std::uint16_t x, y;
    } cases[] = {
        {0, 32, 1, 8052, 8000},   {0, -32, 1, 7947, 8000},  {64, 32, 1, 8000, 8052},  {128, 32, 1, 7947, 8000},
        {192, 32, 1, 8000, 7947}, {32, 32, 1, 8037, 8037},  {0, 0, 2, 8000, 8100},    {0, 1, 2, 8000, 7900},
        {0, 2, 2, 8100, 8000},    {0, 3, 2, 7900, 8000},    {0, 0, 1, 8000, 8000},
    };
    for (const auto& c : cases) {
        being b{};
        b.location_x = 8000;
        b.location_y = 8000;
        b.facing = c.facing;
        being_move(b, c.amount, c.mode);
        EXPECT_EQ(b.location_x, c.x) << int(c.facing) << " " << c.amount << " mode " << int(c.mode);
        EXPECT_EQ(b.location_y, c.y) << int(c.facing) << " " << c.amount << " mode " << int(c.mode);
        EXPECT_EQ(b.facing, c.facing);
    }
    being edge{};
    edge.location_y = 16300;
    being_move(edge, 0, 2);
    EXPECT_EQ(edge.location_y, 0);
    edge.location_y = 16383;
    being_move(edge, 5, 2);  // x = 500 - 1000 from 0: below the edge
    EXPECT_EQ(edge.location_x, 16383);
    EXPECT_EQ(edge.location_y, 16383);
}

TEST(ControlDrag, TerrainPadSteersTheSelectedBeing) {
    // The selected being stands at (8000, 8000) facing 10.
    const struct {
        std::int32_t x, y;
        std::uint8_t ctrl;
        std::uint16_t location_x, location_y;
        std::uint8_t facing;
        std::uint8_t tilt;
    } cases[] = {
        {256, 100, 0, 8050, 8012, 10, 118},  // top: forwards
        {256, 400, 0, 7949, 7987, 10, 118},  // bottom: backwards
        {100, 256, 0, 8000, 8000, 9, 118},   // left: turn left
        {400, 256, 0, 8000, 8000, 11, 118},  // right: turn right
        {256, 256, 0, 8000, 8000, 9, 118},   // the centre lies in the left quarter
        {256, 50, 1, 8000, 8000, 10, 119},   {256, 200, 1, 8000, 8000, 10, 117},
        {100, 50, 1, 8000, 8000, 10, 118},   {256, 300, 1, 8000, 8000, 10, 118},
    };
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        add_being(g, 7000, 7000);
        add_being(g, 8000, 8000, 10);
        g.selected_being = 1;
        control_drag(0, c.x, c.y, c.ctrl);
        EXPECT_EQ(g.beings[1].location_x, c.location_x) << c.x << "," << c.y;
        EXPECT_EQ(g.beings[1].location_y, c.location_y) << c.x << "," << c.y;
        EXPECT_EQ(g.beings[1].facing, c.facing) << c.x << "," << c.y;
        EXPECT_EQ(interface_state_get().brain_tilt, c.tilt) << c.x << "," << c.y;
        EXPECT_EQ(g.beings[0].location_x, 7000);
    }
    // The tilt wraps modulo 256.
    interface_state_get().brain_tilt = 255;
    control_drag(0, 256, 50, 1);
    EXPECT_EQ(interface_state_get().brain_tilt, 0);
    control_drag(0, 256, 200, 1);
    EXPECT_EQ(interface_state_get().brain_tilt, 255);
}

TEST(ControlDrag, TerrainPressDismissesTheAboutScreenOnly) {
    sim_group& g = fresh_world();
    add_being(g, 8000, 8000);
    g.selected_being = 0;
    interface_state_get().about_shown = 1;
    control_drag(0, 256, 100, 0);
    EXPECT_EQ(interface_state_get().about_shown, 0);
    EXPECT_EQ(g.beings[0].location_x, 8000);  // the press only dismissed it
    control_drag(0, 256, 100, 0);
    EXPECT_EQ(g.beings[0].location_x, 8052);

    // With nobody selected the press still dismisses it, and nothing else happens.
    g.selected_being = -1;
    interface_state_get().about_shown = 1;
    control_drag(1, 10, 10, 0);
    EXPECT_EQ(interface_state_get().about_shown, 1);  // a map press leaves it
    control_drag(0, 256, 50, 1);
    EXPECT_EQ(interface_state_get().about_shown, 0);
    control_drag(0, 256, 50, 1);
    EXPECT_EQ(interface_state_get().brain_tilt, brain_tilt_start);
}

TEST(ControlDrag, MapPressPicksTheNearestBeing) {
    sim_group& g = fresh_world();
    add_being(g, 16 * 64, 10 * 64);        // cell (16, 10): d = 36, never a candidate
    add_being(g, 15 * 64 + 63, 10 * 64);   // cell (15, 10): d = 25
    add_being(g, 14 * 64, 13 * 64 + 5);    // cell (14, 13): d = 25
    add_being(g, 200 * 64, 200 * 64);
    g.selected_being = 3;
    control_drag(1, 10, 10, 0);
    EXPECT_EQ(g.selected_being, 1);  // the lower slot among equals

    g.selected_being = 3;
    control_drag(1, 16, 4, 0);  // (16, 10) is 36 away: nobody, the selection stays
    EXPECT_EQ(g.selected_being, 3);
    control_drag(1, 16, 5, 0);  // 25 away now
    EXPECT_EQ(g.selected_being, 0);
    // No wrap across the edge: cell 255 is far from pointer 0.
    add_being(g, 255 * 64, 100 * 64);
    g.selected_being = 3;
    control_drag(1, 0, 100, 0);
    EXPECT_EQ(g.selected_being, 3);
    // A pointer far outside the window cannot wrap into a small distance.
    control_drag(1, 65535, 65535, 0);
    EXPECT_EQ(g.selected_being, 3);
    control_drag(1, -65536, 10, 0);
    EXPECT_EQ(g.selected_being, 3);
}

TEST(ControlDrag, CtrlMapPressCarriesTheBeing) {
    sim_group& g = fresh_world();
    add_being(g, 1000, 1000);
    add_being(g, 2000, 2000);
    g.selected_being = 1;
    control_drag(1, 300, 5, 1);
    EXPECT_EQ(g.beings[1].location_x, 16383);
    EXPECT_EQ(g.beings[1].location_y, 320);
    control_drag(1, -3, 255, 1);
    EXPECT_EQ(g.beings[1].location_x, 0);
    EXPECT_EQ(g.beings[1].location_y, 16320);
    control_drag(1, 70000000, -70000000, 1);
    EXPECT_EQ(g.beings[1].location_x, 16383);
    EXPECT_EQ(g.beings[1].location_y, 0);
    EXPECT_EQ(g.beings[0].location_x, 1000);
}

TEST(ControlDrag, NothingWithoutASelectionOrInAnotherWindow) {
    sim_group& g = fresh_world();
    add_being(g, 1000, 1000);
    control_drag(1, 15, 15, 0);
    control_drag(1, 100, 100, 1);
    control_drag(0, 256, 100, 0);
    EXPECT_EQ(g.selected_being, -1);
    EXPECT_EQ(g.beings[0].location_x, 1000);
    g.selected_being = 0;
    control_drag(-1, 256, 100, 0);
    control_drag(2, 256, 100, 0);
    EXPECT_EQ(g.beings[0].location_x, 1000);
}

// A world read with no beings keeps the selection 0 until its first cycle:
// the slot holds no being, so nothing is steered, carried or picked.
TEST(ControlDrag, NothingForASlotWithoutABeing) {
    sim_group& g = fresh_world();
    add_being(g, 1000, 1000);
    g.number_beings = 0;
    g.selected_being = 0;
    control_drag(1, 100, 100, 1);  // Ctrl on the map: would carry it
    control_drag(0, 256, 100, 0);  // the terrain pad: would walk it
    control_key(0, key_left);
    control_key(0, key_up);
    control_key(1, key_down);
    EXPECT_EQ(g.beings[0].location_x, 1000);
    EXPECT_EQ(g.beings[0].location_y, 1000);
    EXPECT_EQ(g.beings[0].facing, 0);
    EXPECT_EQ(g.selected_being, 0);
}

TEST(ControlKey, ArrowsInBothWindows) {
    const struct {
        std::int32_t window, code;
        std::uint16_t x, y;
        std::uint8_t facing;
    } cases[] = {
        {1, 28, 7900, 8000, 0},  {1, 29, 8100, 8000, 0},  {1, 30, 8000, 7900, 0},  {1, 31, 8000, 8100, 0},
        {0, 28, 8000, 8000, 255}, {0, 29, 8000, 8000, 1}, {0, 30, 8052, 8000, 0},  {0, 31, 7947, 8000, 0},
        {-1, 30, 8052, 8000, 0}, {1, 2076, 8000, 8000, 255}, {0, 2077, 8000, 8000, 1}, {0, 27, 8000, 8000, 0},
        {0, 32, 8000, 8000, 0},  {1, 2080, 8000, 8000, 0},
    };
    for (const auto& c : cases) {
        sim_group& g = fresh_world();
        add_being(g, 8000, 8000, 0);
        g.selected_being = 0;
        control_key(c.window, c.code);
        EXPECT_EQ(g.beings[0].location_x, c.x) << c.window << " " << c.code;
        EXPECT_EQ(g.beings[0].location_y, c.y) << c.window << " " << c.code;
        EXPECT_EQ(g.beings[0].facing, c.facing) << c.window << " " << c.code;
    }
}

TEST(ControlKey, SelectionStepsRoundTheBeings) {
    sim_group& g = fresh_world();
    for (int i = 0; i < 5; ++i) add_being(g, 1000, 1000);
    g.selected_being = 4;
    control_key(0, key_next_being);
    EXPECT_EQ(g.selected_being, 0);
    control_key(1, key_previous_being);
    EXPECT_EQ(g.selected_being, 4);
    control_key(0, key_previous_being);
    EXPECT_EQ(g.selected_being, 3);

    g.selected_being = -1;
    control_key(0, key_next_being);
    EXPECT_EQ(g.selected_being, -1);

    g.number_beings = 0;  // as a file without beings leaves it: slot 0 selected
    g.selected_being = 0;
    control_key(0, key_next_being);
    control_key(0, key_previous_being);
    EXPECT_EQ(g.selected_being, 0);
}

}  // namespace
