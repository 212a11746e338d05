// The generator's sequences, the sine table's floor rule and the line walker's points.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/line_walk.h"
#include "core/random.h"
#include "core/sine_table.h"

namespace {

// Pins three small core routines to exact numbers, so a change of rounding or step order shows up
// at once. This helper takes the seed by value, so its draws advance a private copy. The sine
// checks read the table directly. The line tests pass a callback and a recorder as its context to
// the walker; the callback stores each point, and its nonzero return ends the walk and makes the
// walker return true.
std::vector<std::uint16_t> draws(random_seed s, int n) {
    std::vector<std::uint16_t> out;
    for (int i = 0; i < n; ++i) out.push_back(random16(s));
    return out;
}

TEST(Random16, KnownSequences) {
    EXPECT_EQ(draws({{0x1234, 0x5678}}, 8),
              (std::vector<std::uint16_t>{0x5678, 0x5F62, 0x745E, 0x5BEF, 0x61C0, 0x9C1F, 0xACFF, 0x32D8}));
    EXPECT_EQ(draws({{1, 0}}, 8),
              (std::vector<std::uint16_t>{0x0000, 0xD028, 0xD028, 0xB83C, 0xD028, 0x8C36, 0xE422, 0xA239}));
}

TEST(Random16, ZeroSeedStaysZeroAndStepsInPlace) {
    random_seed s{{0, 0}};
    for (int i = 0; i < 100; ++i) EXPECT_EQ(random16(s), 0);
    EXPECT_EQ(s.word[0], 0);
    EXPECT_EQ(s.word[1], 0);
    // A draw returns the old second word, which moves into the first; the new second word, 0x5F62,
    // is what the next draw returns.
    random_seed t{{0x1234, 0x5678}};
    (void)random16(t);
    EXPECT_EQ(t.word[0], 0x5678);
    EXPECT_EQ(t.word[1], 0x5F62);
}

TEST(SineTable, TellingEntries) {
    const std::pair<int, int> cases[] = {{0, 0},     {16, 10286},  {32, 19007},   {64, 26880}, {96, 19007},
                                         {128, 0},   {160, -19008}, {192, -26880}, {224, -19008}};
    for (auto [i, v] : cases) EXPECT_EQ(sine_table[i], v) << "entry " << i;
}

TEST(SineTable, SecondHalfIsFloorNotNegation) {
    for (int i = 1; i < 128; ++i) {
        // Entry 64 is exactly 26880, so entry 192 is exactly -26880. Elsewhere flooring goes one
        // lower: 19007 at 32 gives -19008 at 160.
        if (i == 64) continue;
        EXPECT_EQ(sine_table[128 + i], -sine_table[i] - 1) << "entry " << i;
    }
    for (int i = 0; i < 256; ++i) {
        // The shift rounds down, so -26880 gives -840 but -26881 would give -841.
        EXPECT_LE(sine_table[i] >> 5, 840);
        EXPECT_GE(sine_table[i] >> 5, -840);
    }
}

using points = std::vector<std::pair<int, int>>;

struct recorder {
    points seen;
    int stop_at = -1;  // stop when this many points have been seen
};

std::uint8_t record(std::int32_t x, std::int32_t y, void* context) {
    auto* r = static_cast<recorder*>(context);
    r->seen.emplace_back(x, y);
    // A size is never negative, so the default of -1 never stops a walk.
    return static_cast<int>(r->seen.size()) == r->stop_at;
}

TEST(LineWalk, PointLists) {
    struct row {
        int dx, dy;
        points expected;
    };
    // Ties matter: at x = 2 in the 4, -1 row the exact y is -0.5, and -1 is expected.
    const row rows[] = {
        {5, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}, {5, 2}}},
        {-5, 2, {{0, 0}, {-1, 0}, {-2, 1}, {-3, 1}, {-4, 2}, {-5, 2}}},
        {2, 5, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}, {2, 5}}},
        {3, 3, {{0, 0}, {1, 1}, {2, 2}, {3, 3}}},
        {4, -1, {{0, 0}, {1, 0}, {2, -1}, {3, -1}, {4, -1}}},
        {0, 0, {{0, 0}}},
    };
    for (const auto& r : rows) {
        recorder rec;
        EXPECT_FALSE(line_walk(0, 0, r.dx, r.dy, point_visitor{record, &rec}));
        EXPECT_EQ(rec.seen, r.expected) << "dx " << r.dx << " dy " << r.dy;
    }
}

TEST(LineWalk, StopsWhereTheVisitorSays) {
    recorder first;
    first.stop_at = 1;
    // A stop on the only point must still return true, unlike a walk that merely ends there.
    EXPECT_TRUE(line_walk(7, 9, 0, 0, point_visitor{record, &first}));
    EXPECT_EQ(first.seen, (points{{7, 9}}));

    recorder start;
    start.stop_at = 1;
    EXPECT_TRUE(line_walk(0, 0, 5, 2, point_visitor{record, &start}));
    EXPECT_EQ(start.seen.size(), 1u);

    recorder mid;
    mid.stop_at = 3;
    EXPECT_TRUE(line_walk(0, 0, 5, 2, point_visitor{record, &mid}));
    EXPECT_EQ(mid.seen, (points{{0, 0}, {1, 0}, {2, 1}}));
}

}  // namespace
