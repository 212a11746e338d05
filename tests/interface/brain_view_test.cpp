// The brain view: when it draws, the rate line, which cells it draws, where
// the cube lies at every angle, and the spin.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "beings/brain.h"
#include "core/error_list.h"
#include "interface/brain_view.h"
#include "interface/font.h"
#include "world_fixture.h"

namespace {

// Start of the picture the view draws into; pixel (x, y) is the byte at x + 512 * y.
std::uint8_t* terrain(sim_group& g) { return g.screen_base + terrain_buffer_at; }

// The two grids lie one after the other, current first, so the previous value of a cell is found
// brain_grid_cells further on.
std::array<std::uint8_t, brain_bytes> brain_bytes_of(std::uint8_t current, std::uint8_t previous) {
    std::array<std::uint8_t, brain_bytes> b;
    std::memset(b.data(), current, brain_grid_cells);
    std::memset(b.data() + brain_grid_cells, previous, brain_grid_cells);
    return b;
}

// A world with one selected being whose brain grids are all `current` and
// all `previous`.
sim_group& brain_world(std::uint8_t current, std::uint8_t previous) {
    // Sets up what drawing depends on: an empty error list, a being with a brain, and that being
    // selected. DrawsNothingWhenItMustNot takes these away one at a time.
    sim_group& g = fresh_world();
    error_add(nullptr);
    add_being(g, 3000, 3000);
    g.selected_being = 0;
    const auto bytes = brain_bytes_of(current, previous);
    brain_block_load(g, g.beings[0].brain, bytes);
    return g;
}

std::size_t ink_count(sim_group& g) {
    std::size_t n = 0;
    for (std::uint32_t i = 0; i < terrain_buffer_bytes; ++i) n += terrain(g)[i] == ink_colour;
    return n;
}

// The array has one char more than the line for the terminating zero, which the conversion to
// std::string relies on.
std::string rate_text(std::uint32_t r) {
    std::array<char, rate_line_chars + 1> text;
    rate_line(r, text);
    return text.data();
}

TEST(BrainView, RateLine) {
    // The rate counts tenths, so 12345 reads 1234.5. Six digits fit before the point and higher
    // ones are dropped: 12345678 reads 234567.8. Leading zeros are blanks while the number fits,
    // but 10000000 shows 000000.0 because the digit in front of them is cut off.
    const std::pair<std::uint32_t, const char*> cases[] = {
        {0, "     0.0 BCPS      "},        {7, "     0.7 BCPS      "},
        {100, "    10.0 BCPS      "},      {12345, "  1234.5 BCPS      "},
        {9999999, "999999.9 BCPS      "},  {10000000, "000000.0 BCPS      "},
        {12345678, "234567.8 BCPS      "}, {4294967295u, "496729.5 BCPS      "},
    };
    for (auto [r, text] : cases) EXPECT_EQ(rate_text(r), text) << r;
}

TEST(BrainView, DrawsNothingWhenItMustNot) {
    for (int why = 0; why < 4; ++why) {
        // With these grids the cells would be drawn, so a picture without ink must come from the
        // one condition set below.
        sim_group& g = brain_world(0xFF, 0);
        if (why == 0) g.selected_being = -1;
        if (why == 1) interface_state_get().about_shown = 1;
        if (why == 2) error_add("Some error");
        if (why == 3) g.beings[0].brain = no_brain;
        interface_state_get().brain_spin = 40;
        draw_brain(g);
        EXPECT_EQ(ink_count(g), 0u) << why;
        // The spin must stand still as well: a frame that isn't drawn doesn't turn the cube.
        EXPECT_EQ(interface_state_get().brain_spin, 40) << why;
        error_add(nullptr);
    }
}

TEST(BrainView, QuietBrainDrawsOnlyTheRateLine) {
    sim_group& g = brain_world(0x55, 0x55);
    g.cycle_rate = 12345;
    draw_brain(g);
    // One drawn frame turns the cube by 2, even when no cell is drawn.
    EXPECT_EQ(interface_state_get().brain_spin, 2);
    std::vector<std::uint8_t> expected(terrain_buffer_bytes, 0);
    // Draws the expected line with the same font code into a blank buffer; comparing all bytes
    // then proves that nothing else was drawn.
    draw_text("  1234.5 BCPS      ", 400, 495, point_visitor{plot_ink, expected.data()});
    EXPECT_EQ(std::memcmp(terrain(g), expected.data(), terrain_buffer_bytes), 0);
}

TEST(BrainView, OnlyTheTopThreeBitsCount) {
    const struct {
        std::uint8_t current, previous;
        // Compare the values shifted right by 5: 0x1F and 0x00 both give 0 and 0xE0 and 0xFF both
        // give 7, so nothing is drawn; 0x20 gives 1 against 0 and 0x80 gives 4 against 3, so the
        // cell appears.
        bool drawn;
    } cases[] = {{0x1F, 0x00, false}, {0x20, 0x00, true}, {0xE0, 0xFF, false}, {0x80, 0x60, true}};
    for (const auto& c : cases) {
        sim_group& g = brain_world(0, 0);
        const brain_ref block = g.beings[0].brain;
        // Cell (5, 7, 20): x counts single cells, y rows of 32 and z layers of 1024.
        const std::uint32_t cell = 5 + 32 * 7 + 1024 * 20;
        brain_cell_set(g, block, cell, c.current);
        brain_cell_set(g, block, brain_grid_cells + cell, c.previous);
        draw_brain(g);
        std::size_t cube = 0;
        // This window holds the whole cube at any angle tried in the next test, and leaves out the
        // rate line, which is drawn at y 495.
        for (int y = 0; y < 260; ++y)
            for (int x = 140; x < 370; ++x) cube += terrain(g)[x + 512 * y] == ink_colour;
        EXPECT_EQ(cube > 0, c.drawn) << int(c.current) << " " << int(c.previous);
        // A visible cell is either one pixel or a cross of five.
        EXPECT_TRUE(cube == 0 || cube == 1 || cube == 5);
    }
}

TEST(BrainView, TheCubeStaysInItsBoxAtEveryAngle) {
    sim_group& g = brain_world(0xFF, 0);
    std::size_t pictures = 0;
    for (int tilt : {0, 32, 64, 100, 118, 128, 160, 192, 230, 255}) {
        for (int spin = 0; spin < 256; spin += 6) {
            std::memset(terrain(g), 0, terrain_buffer_bytes);
            interface_state_get().brain_tilt = static_cast<std::uint8_t>(tilt);
            // Set again for each picture, because draw_brain moves the spin on.
            interface_state_get().brain_spin = static_cast<std::uint8_t>(spin);
            draw_brain(g);
            // Rows from 480 down are left out, since the rate line there lies outside the cube's
            // box.
            for (int y = 0; y < 480; ++y)
                for (int x = 0; x < 512; ++x)
                    if (terrain(g)[x + 512 * y] == ink_colour) {
                        ASSERT_TRUE(x >= 149 && x <= 362 && y >= 2 && y <= 253)
                            << x << "," << y << " tilt " << tilt << " spin " << spin;
                    }
            ++pictures;
        }
    }
    // 10 tilts times 43 spins (0 to 252 in steps of 6); guards against loops that quietly test
    // less.
    EXPECT_EQ(pictures, 430u);
}

TEST(BrainView, PlacesOfSingleCells) {
    // Tilt 0, spin 0: depth runs along x, across along z, down along y, 1152
    // per cell, so cell (20, 16, 16) lies 4608 deep in the near half at the
    // screen point (256, 128), and cell (0, 0, 0) in the far half, scaled by
    // (247 / 256) towards it.
    const struct {
        std::uint32_t x, y, z;
        std::vector<std::pair<int, int>> pixels;
    } cases[] = {
        {20, 16, 16, {{256, 128}, {255, 128}, {257, 128}, {256, 127}, {256, 129}}},
        {16, 16, 16, {{256, 128}}},
        {0, 0, 0, {{186, 58}}},
    };
    for (const auto& c : cases) {
        sim_group& g = brain_world(0, 0);
        interface_state_get().brain_tilt = 0;
        // The previous grid stays 0, so this is the one cell that differs and the rest of the cube
        // stays blank.
        brain_cell_set(g, g.beings[0].brain, c.x + 32 * c.y + 1024 * c.z, 0xE0);
        draw_brain(g);
        std::vector<std::uint8_t> expected(terrain_buffer_bytes, 0);
        draw_text("     0.0 BCPS      ", 400, 495, point_visitor{plot_ink, expected.data()});
        for (auto [x, y] : c.pixels) expected[x + 512 * y] = ink_colour;
        EXPECT_EQ(std::memcmp(terrain(g), expected.data(), terrain_buffer_bytes), 0) << c.x << "," << c.y << "," << c.z;
    }
}

TEST(BrainView, SpinReturnsAfter128Frames) {
    sim_group& g = brain_world(0x20, 0);
    interface_state_get().brain_spin = 10;
    for (int k = 0; k < 127; ++k) draw_brain(g);
    // The spin is a byte and wraps: 10 + 127 * 2 = 264, which leaves 8. One more frame makes the
    // full 256 and brings back 10.
    EXPECT_EQ(interface_state_get().brain_spin, 8);
    draw_brain(g);
    EXPECT_EQ(interface_state_get().brain_spin, 10);
}

}  // namespace
