// The arena: its fallback sizes and slot counts, its layout, brains_clear,
// and the stored byte blocks of the land and being records.
#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "core/arith.h"
#include "core/memory.h"
#include "core/sim_group.h"

namespace {

// Checks how the arena is sized, laid out and cleared, how land and being records become stored
// bytes, and how the integer helpers round and wrap. An allocator with an adjustable limit forces
// the arena onto its smaller sizes. The arena and its group are shared by the whole process, so
// each test that makes an arena releases it before the next one runs.
std::size_t largest_granted = 0;
void* limited_allocate(std::size_t bytes) { return bytes <= largest_granted ? ::operator new(bytes) : nullptr; }
void limited_release(void* block) { ::operator delete(block); }
const engine_allocator limited{limited_allocate, limited_release};

struct arena_case {
    std::size_t largest;
    std::uint32_t size;
    std::uint32_t max_beings;
};

TEST(Arena, FallbackSizesAndSlots) {
    // Each size tried is three quarters of the one before: 10485760, 7864320, 5898240, 4423680.
    // With a limit of 7000000 the first two are refused and the third is granted, which leaves
    // room for 81 beings.
    const arena_case cases[] = {
        {10485760, 10485760, 151}, {10485759, 7864320, 111}, {7864320, 7864320, 111},
        {7000000, 5898240, 81},    {5000000, 4423680, 59},
    };
    engine_alloc_set(&limited);
    for (const auto& c : cases) {
        largest_granted = c.largest;
        ASSERT_NE(arena_make(arena_land_offset), nullptr);
        const sim_group& g = sim_group_get();
        EXPECT_EQ(arena_size(), c.size);
        EXPECT_EQ(g.max_beings, c.max_beings);
        EXPECT_EQ(g.max_beings / 4, c.max_beings / 4);
        // Released while the limited allocator is still installed, so the block goes back through
        // the pair that granted it.
        arena_release();
    }
    // One byte below the smallest size, so every attempt is refused and no arena or land pointer
    // may remain.
    largest_granted = 4423679;
    EXPECT_EQ(arena_make(arena_land_offset), nullptr);
    EXPECT_EQ(sim_arena(), nullptr);
    EXPECT_EQ(sim_group_get().land, nullptr);
    engine_alloc_set(nullptr);
}

TEST(Arena, LayoutFromTheLandOffset) {
    std::uint8_t* arena = arena_make(arena_land_offset);
    ASSERT_NE(arena, nullptr);
    const sim_group& g = sim_group_get();
    EXPECT_EQ(sim_arena(), arena);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(g.land), arena + 0x50000);
    EXPECT_EQ(g.land->topography, arena + 0x50000 + 16);
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(g.weather), arena + 0x50000 + 65552);
    // The land takes 16 bytes and 65536 of topography, 65552 in all. The weather's 32769 four-byte
    // integers take 131076 more, which puts the beings at 196628. Their 151 slots of 40 bytes come
    // before the brains.
    EXPECT_EQ(reinterpret_cast<std::uint8_t*>(g.beings), arena + 0x50000 + 196628);
    EXPECT_EQ(g.brain_region, arena + 0x50000 + 196628 + 40 * 151);
    for (std::uint32_t i = 0; i < g.max_beings; ++i) EXPECT_EQ(g.beings[i].brain, i);
    // Index 32768 is the last weather integer, just before the first being.
    EXPECT_EQ(g.weather[32768], 0);  // a new arena starts all zero
    arena_release();
}

TEST(Arena, BrainsClearZeroesEveryBlock) {
    ASSERT_NE(arena_make(arena_land_offset), nullptr);
    sim_group& g = sim_group_get();
    // A nonzero fill makes any byte that the clearing skips show up.
    std::memset(g.brain_region, 0x5A, std::size_t{g.max_beings} * brain_bytes);
    g.beings[3].brain = no_brain;  // references do not matter to the clearing
    // This byte belongs to the being slots just below the region, and shows whether the clearing
    // starts too early.
    const std::uint8_t before = g.brain_region[-1];
    brains_clear(g);
    for (std::size_t i = 0; i < std::size_t{g.max_beings} * brain_bytes; ++i)
        ASSERT_EQ(g.brain_region[i], 0) << "byte " << i;
    EXPECT_EQ(g.brain_region[-1], before);
    arena_release();
}

TEST(StoredBlocks, LittleEndianInFieldOrder) {
    // The values are chosen so that the stored bytes count from 1 to 30. A swapped byte pair or a
    // misplaced field then breaks the sequence at its own position. The last constant, for
    // example, is 0x1413 + 5 * 0x0202 = 0x1E1D, stored as 1D 1E.
    being b{};
    b.location_x = 0x0102;
    b.location_y = 0x0304;
    b.facing = 0x05;
    b.speed = 0x06;
    b.energy = 0x0807;
    b.genetics = 0x0A09;
    b.date_of_birth = 0x0C0B;
    b.speaking = 0x0E0D;
    b.seed = {{0x100F, 0x1211}};
    for (int k = 0; k < 6; ++k) b.brain_constants[k] = static_cast<std::uint16_t>(0x1413 + 0x0202 * k);
    b.brain = 7;
    // The state is not in the 30 bytes either: 0x55 appears nowhere in the expected block.
    b.state = 0x55;
    std::array<std::uint8_t, 30> bytes{};
    being_block_write(b, bytes);
    const std::uint8_t expected[30] = {0x02, 0x01, 0x04, 0x03, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A,
                                       0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11, 0x12, 0x13, 0x14,
                                       0x15, 0x16, 0x17, 0x18, 0x19, 0x1A, 0x1B, 0x1C, 0x1D, 0x1E};
    EXPECT_EQ(std::memcmp(bytes.data(), expected, 30), 0);
    being c{};
    c.brain = 9;
    being_block_read(c, bytes);
    std::array<std::uint8_t, 30> again{};
    being_block_write(c, again);
    EXPECT_EQ(again, bytes);
    EXPECT_EQ(c.brain, 9);  // the stored block never carries the brain reference

    land_state land{};
    // 1439 is 0x059F and is stored as 9F 05; 36399 is 0x8E2F and is stored as 2F 8E.
    land.time = 1439;
    land.date[0] = 36399;
    land.date[1] = 0xABCD;
    land.genetics[0] = 0x1234;
    land.genetics[1] = 0x5678;
    std::array<std::uint8_t, 10> lb{};
    land_block_write(land, lb);
    EXPECT_EQ(lb, (std::array<std::uint8_t, 10>{0x9F, 0x05, 0x2F, 0x8E, 0xCD, 0xAB, 0x34, 0x12, 0x78, 0x56}));
    land_state back{};
    land_block_read(back, lb);
    EXPECT_EQ(back.time, 1439);
    EXPECT_EQ(back.date[1], 0xABCD);
    EXPECT_EQ(back.genetics[1], 0x5678);
}

TEST(Arith, WrapFloorTruncate) {
    // The lowest 32-bit value is written as -2147483647 - 1 because 2147483648 does not fit an int
    // before the minus sign applies.
    EXPECT_EQ(wrap_add(2147483647, 1), -2147483647 - 1);
    EXPECT_EQ(wrap_sub(-2147483647 - 1, 1), 2147483647);
    EXPECT_EQ(wrap_mul(65536, 65536), 0);
    EXPECT_EQ(wrap_mul(1, 2147483647) , 2147483647);
    EXPECT_EQ(wrap_neg(-2147483647 - 1), -2147483647 - 1);
    EXPECT_EQ(floor_shift(-1, 10), -1);
    EXPECT_EQ(floor_shift(-1024, 10), -1);
    // Floor rounding goes down, so -1025 / 1024 gives -2, where truncation would give -1.
    EXPECT_EQ(floor_shift(-1025, 10), -2);
    EXPECT_EQ(trunc_div(-7, 2), -3);
    EXPECT_EQ(trunc_rem(-7, 2), -1);
    // The true quotient, 2147483648, does not fit, and the built-in division is undefined here;
    // the helper must wrap to the lowest value.
    EXPECT_EQ(trunc_div(-2147483647 - 1, -1), -2147483647 - 1);
    EXPECT_EQ(trunc_rem(-2147483647 - 1, -1), 0);
}

}  // namespace
