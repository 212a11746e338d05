// Land generation: the island of a known seed, independence from what the
// topography and work area held before, the wrapping smoothing, land_clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <vector>

#include "core/random.h"
#include "island_fixture.h"

namespace {

using LandIsland = island_test;

// Reads the island that the suite's set-up generated once, so it holds in any test order only
// because the tests that regenerate the land put the same bytes and genetics back.
TEST_F(LandIsland, KnownSeedGivesKnownIsland) {
    const std::uint8_t* t = land().topography;
    EXPECT_EQ(std::accumulate(t, t + 65536, 0L), 7769296);
    EXPECT_EQ(std::count_if(t, t + 65536, [](std::uint8_t h) { return h >= 128; }), 26753);
    EXPECT_EQ(*std::min_element(t, t + 65536), 39);
    EXPECT_EQ(*std::max_element(t, t + 65536), 204);
    // The sum, count and extremes would be the same with x and y swapped; single cells pin the
    // layout. Cell (1, 0) is 107 and (0, 1) is 106, so a transposed map fails here.
    struct cell { int x, y, h; };
    for (const cell c : {cell{0, 0, 107}, {1, 0, 107}, {0, 1, 106}, {128, 128, 136}, {255, 255, 111}, {64, 192, 123},
                         {200, 37, 195}})
        EXPECT_EQ(height(c.x, c.y), c.h) << "cell (" << c.x << ", " << c.y << ")";
    EXPECT_EQ(land().genetics[0], 0x1234);
    EXPECT_EQ(land().genetics[1], 0x5678);
}

TEST_F(LandIsland, SameSeedSameIslandWhateverTheBuffersHeld) {
    std::vector<std::uint8_t> first(land().topography, land().topography + 65536);
    const std::uint16_t time = land().time;
    std::uint8_t* work = scratch().data();
    // Both multipliers are odd, so each run of 256 cells takes every byte value once, and
    // leftovers from either buffer would show in the comparison.
    for (std::uint32_t i = 0; i < 65536; ++i) {
        land().topography[i] = static_cast<std::uint8_t>(i * 37 + 11);
        work[i] = static_cast<std::uint8_t>(i * 101 + 5);
    }
    land().time = 999;
    land_clear(land(), 0);
    land_generate(land(), scratch());
    // A pass also means the shared island is back as it was, so only the clock is restored below.
    EXPECT_EQ(std::memcmp(first.data(), land().topography, 65536), 0);
    EXPECT_EQ(land().time, 999);
    land().time = time;
}

// The rule written out literally, cell by cell, as a second opinion on the
// fast generation for seeds other than the known one.
void literal_generate(std::uint16_t g0, std::uint16_t g1, std::vector<std::uint8_t>& t) {
    t.assign(65536, 128);
    std::vector<std::uint8_t> work(65536);
    random_seed s{{g0, g1}};
    // Patches shrink from 64 cells to 1 while the tiles per side grow from 1 to 64; 4 * size *
    // tiles stays 256, so each pass spans the whole map.
    for (int p = 0; p < 7; ++p) {
        const int size = 64 >> p, tiles = 1 << p;
        for (int ty = 0; ty < tiles; ++ty)
            for (int tx = 0; tx < tiles; ++tx) {
                // One draw serves the 16 patches of a tile, so the order of the tile loops is part
                // of the rule: swapping ty and tx would hand the draws to other tiles.
                const int r = random16(s);
                for (int i = 0; i < 4; ++i)
                    for (int j = 0; j < 4; ++j) {
                        // Bit 4 * i + j belongs to patch row i, column j: r = 0x0012 raises (0, 1)
                        // and (1, 0) and lowers the other fourteen.
                        const int delta = ((r >> (4 * i + j)) & 1) ? 20 : -20;
                        for (int u = (4 * tx + j) * size; u < (4 * tx + j + 1) * size; ++u)
                            for (int v = (4 * ty + i) * size; v < (4 * ty + i + 1) * size; ++v) {
                                // Passes 2, 3 and 6 run diagonally. (u, v) and (u + 128, v + 128)
                                // land on the same cell, as (3, 5) and (131, 133) both give column
                                // 8, row 254; cells with col + row odd are not touched.
                                const int col = (p & 2) ? (u + v) & 255 : u;
                                const int row = (p & 2) ? (u - v) & 255 : v;
                                // Heights wrap and are not clamped: 250 + 20 becomes 14, and 10 -
                                // 20 becomes 246.
                                t[col + 256 * row] = static_cast<std::uint8_t>((t[col + 256 * row] + delta) & 255);
                            }
                    }
            }
        // Smoothing goes from one buffer to the other so that each average sees only old heights;
        // the even number of rounds leaves the result in t.
        for (int k = 0; k < 4; ++k) {
            const std::vector<std::uint8_t>& from = (k % 2 == 0) ? t : work;
            std::vector<std::uint8_t>& to = (k % 2 == 0) ? work : t;
            for (int y = 0; y < 256; ++y)
                for (int x = 0; x < 256; ++x) {
                    int sum = 0;
                    for (int dy = -1; dy <= 1; ++dy)
                        for (int dx = -1; dx <= 1; ++dx) sum += from[((x + dx) & 255) + 256 * ((y + dy) & 255)];
                    to[x + 256 * y] = static_cast<std::uint8_t>(sum / 9);
                }
        }
    }
}

TEST_F(LandIsland, OtherSeedsMatchTheLiteralRule) {
    const std::vector<std::uint8_t> keep(land().topography, land().topography + 65536);
    const std::uint16_t g0 = land().genetics[0], g1 = land().genetics[1];
    // (0, 0) draws only zeros: every patch is lowered.
    const std::array<std::array<std::uint16_t, 2>, 4> seeds{{{0, 0}, {0xFFFF, 0xFFFF}, {1, 0}, {0xBEEF, 0x0042}}};
    std::vector<std::uint8_t> expected;
    for (const auto& s : seeds) {
        literal_generate(s[0], s[1], expected);
        land().genetics[0] = s[0];
        land().genetics[1] = s[1];
        land_clear(land(), 0);
        land_generate(land(), scratch());
        EXPECT_EQ(std::memcmp(expected.data(), land().topography, 65536), 0) << s[0] << ", " << s[1];
    }
    land().genetics[0] = g0;
    land().genetics[1] = g1;
    // The last seed leaves a different island behind, and the other tests of the suite share this
    // one.
    std::memcpy(land().topography, keep.data(), 65536);
}

TEST(LandSmooth, WrapsAroundBothEdges) {
    static std::array<std::uint8_t, 65536> from{}, to{};
    from.fill(0);
    from[255 + 256 * 255] = 90;  // one raised cell in the far corner
    land_smooth(from, to);
    // The corner's 3 x 3 neighbourhood on the torus gets 90 / 9, nothing else.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool near = (x == 254 || x == 255 || x == 0) && (y == 254 || y == 255 || y == 0);
            ASSERT_EQ(to[x + 256 * y], near ? 10 : 0) << x << ", " << y;
        }
    // Cell (0, 0) averages all nine: the remainder is dropped.
    from.fill(0);
    // Pairs are x, y, and neighbour k gets 200 + k, so a wrong or missed neighbour changes the
    // sum; the centre is then set to 205.
    const int around[9][2] = {{0, 0}, {255, 255}, {0, 255}, {1, 255}, {255, 0}, {1, 0}, {255, 1}, {0, 1}, {1, 1}};
    for (int k = 0; k < 9; ++k) from[around[k][0] + 256 * around[k][1]] = static_cast<std::uint8_t>(200 + k);
    from[0] = 205;
    land_smooth(from, to);
    EXPECT_EQ(to[0], 204);  // 1841 / 9
    EXPECT_EQ(to[1], (202 + 203 + 205 + 205 + 207 + 208) / 9);  // columns 0..2, rows 255..1; column 2 holds 0
    // Nine times 255 is 2295, so the sum needs more than a byte, and the average must come back as
    // exactly 255.
    from.fill(255);
    land_smooth(from, to);
    EXPECT_TRUE(std::all_of(to.begin(), to.end(), [](std::uint8_t h) { return h == 255; }));
}

TEST(LandClear, ZeroKeepsTheClockOtherModesResetIt) {
    static land_state land{};
    for (const std::uint8_t mode : {0, 1, 2, 255}) {
        // Set afresh for each mode, since the clear before has changed them; no value equals what
        // a reset would leave.
        land.time = 700;
        land.date[0] = 1234;
        land.date[1] = 7;
        land.genetics[0] = 0xAAAA;
        land.genetics[1] = 0x5555;
        std::memset(land.topography, 3, sizeof land.topography);
        land_clear(land, mode);
        EXPECT_TRUE(std::all_of(std::begin(land.topography), std::end(land.topography), [](std::uint8_t h) { return h == 128; }));
        EXPECT_EQ(land.time, mode ? 0 : 700);
        EXPECT_EQ(land.date[0], mode ? 0 : 1234);
        EXPECT_EQ(land.date[1], mode ? 0 : 7);
        EXPECT_EQ(land.genetics[0], 0xAAAA);
        EXPECT_EQ(land.genetics[1], 0x5555);
    }
}

}  // namespace
