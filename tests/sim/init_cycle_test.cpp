// Setting up a world in its three modes, the clock, the cycle rate, the
// order of the cycle's steps, and the reproducibility of a world from its seed.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "beings/birth.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "core/error_list.h"
#include "core/memory.h"
#include "core/sim_group.h"
#include "land/weather.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

std::uint8_t* first_start(std::uint32_t seed) {
    return sim_init(2, seed, arena_land_offset, arena_scratch_offset);
}

// Everything a world holds: the land's stored block and topography, the
// weather, the group's counters, every slot's stored block and brain reference,
// and every brain block through its slot.
struct world_image {
    std::array<std::uint8_t, land_block_bytes> land{};
    std::vector<std::uint8_t> topography;
    std::vector<std::int32_t> weather;
    std::uint32_t number_beings = 0;
    std::int32_t selected = 0;
    std::uint32_t ratio_female = 0, ratio_male = 0;
    std::vector<std::uint8_t> slots;   // 30 bytes, brain reference and state per slot
    std::vector<std::uint8_t> brains;  // the block of each slot, in slot order

    static world_image take(const sim_group& g) {
        world_image w;
        land_block_write(*g.land, w.land);
        w.topography.assign(g.land->topography, g.land->topography + 65536);
        w.weather.assign(g.weather, g.weather + weather_integers);
        w.number_beings = g.number_beings;
        w.selected = g.selected_being;
        w.ratio_female = g.ratio_female;
        w.ratio_male = g.ratio_male;
        std::array<std::uint8_t, brain_bytes> block{};
        for (std::uint32_t i = 0; i < g.max_beings; ++i) {
            std::array<std::uint8_t, being_block_bytes> stored{};
            being_block_write(g.beings[i], stored);
            w.slots.insert(w.slots.end(), stored.begin(), stored.end());
            w.slots.push_back(static_cast<std::uint8_t>(g.beings[i].brain & 0xFF));
            w.slots.push_back(static_cast<std::uint8_t>(g.beings[i].brain >> 8));
            w.slots.push_back(g.beings[i].state);
            if (g.beings[i].brain == no_brain) continue;
            brain_block_copy(g, g.beings[i].brain, block);
            w.brains.insert(w.brains.end(), block.begin(), block.end());
        }
        return w;
    }
    bool operator==(const world_image&) const = default;
};

world_image run_first_start(std::uint32_t seed, int cycles) {
    EXPECT_NE(first_start(seed), nullptr);
    sim_group& g = sim_group_get();
    for (int k = 0; k < cycles; ++k) {
        g.clock_ticks = static_cast<std::uint32_t>(k);
        sim_cycle(g);
    }
    world_image image = world_image::take(g);
    arena_release();
    return image;
}

TEST(SimInit, FirstStartSplitsTheSeedIntoTheWorkingSeed) {
    // Working seed (0x1234, 0x5678) draws 0x5678, 0x5F62, 0x745E, 0x5BEF, then 0x61C0.
    ASSERT_NE(first_start(0x12345678), nullptr);
    sim_group& g = sim_group_get();
    EXPECT_EQ(g.land->genetics[0], 0x7862);
    EXPECT_EQ(g.land->genetics[1], 0x5EEF);
    EXPECT_EQ(g.land->time, 0);
    EXPECT_EQ(g.land->date[0], 0);
    EXPECT_EQ(g.land->date[1], 0);
    EXPECT_EQ(g.clock_ticks, 0x12345678u);
    EXPECT_EQ(g.rate_start, 0x12345678u);
    EXPECT_EQ(g.cycle_rate, 0u);
    EXPECT_EQ(g.rate_count, 0u);
    EXPECT_EQ(g.selected_being, 0);
    EXPECT_EQ(g.screen_base, sim_arena());
    ASSERT_EQ(g.max_beings, 151u);
    ASSERT_EQ(g.number_beings, 37u);

    // The first founder is the birth asked with the fifth draw, on this island.
    std::vector<being> slots(4);
    sim_group copy = g;
    copy.beings = slots.data();
    copy.number_beings = 0;
    copy.max_beings = 4;
    slots[0].brain = 0;
    being_birth(copy, 0, -0x61C0);
    std::array<std::uint8_t, being_block_bytes> mine{}, theirs{};
    being_block_write(g.beings[0], mine);
    being_block_write(slots[0], theirs);
    EXPECT_EQ(mine, theirs);
    // Founders stand on land (unless 19 draws in a row found water).
    int on_land = 0;
    for (std::uint32_t i = 0; i < g.number_beings; ++i)
        on_land += g.land->topography[(g.beings[i].location_x >> 6) + 256 * (g.beings[i].location_y >> 6)] >= 128;
    EXPECT_EQ(on_land, 37);
    // Every brain starts at zero.
    for (std::size_t i = 0; i < std::size_t{g.max_beings} * brain_bytes; ++i) ASSERT_EQ(g.brain_region[i], 0);
    arena_release();
}

TEST(SimInit, EveryFounderTakesTheNextDrawAndADrawOfZeroBearsAChildOfSlotZero) {
    // Seed 8187 is working seed (0, 8187); of its founder draws only the
    // 21st draw, the one for founder 16, is 0: that founder is a child of
    // slot 0 (born where she stands, with her facing), and slot 0's seed
    // moves on with the birth.
    constexpr std::uint32_t seed = 8187;
    ASSERT_NE(first_start(seed), nullptr);
    sim_group& g = sim_group_get();
    ASSERT_EQ(g.number_beings, 37u);

    std::vector<being> slots(g.max_beings);
    for (std::uint32_t i = 0; i < g.max_beings; ++i) slots[i].brain = static_cast<brain_ref>(i);
    sim_group replay = g;
    replay.beings = slots.data();
    replay.number_beings = 0;
    random_seed working{{0, seed}};
    for (int k = 0; k < 4; ++k) (void)random16(working);  // the land seed
    int zero_draws = 0;
    while (replay.number_beings < 37) {
        const std::uint16_t r = random16(working);
        zero_draws += r == 0;
        being_birth(replay, 0, -std::int32_t{r});
    }
    EXPECT_EQ(zero_draws, 1);
    for (std::uint32_t i = 0; i < 37; ++i) {
        std::array<std::uint8_t, being_block_bytes> mine{}, theirs{};
        being_block_write(g.beings[i], mine);
        being_block_write(slots[i], theirs);
        EXPECT_EQ(mine, theirs) << "founder " << i;
    }
    EXPECT_EQ(g.beings[16].location_x, g.beings[0].location_x);
    EXPECT_EQ(g.beings[16].location_y, g.beings[0].location_y);
    EXPECT_EQ(g.beings[16].facing, g.beings[0].facing);
    arena_release();
}

TEST(SimInit, TwoFirstStartsWithTheSameSeedStayIdentical) {
    const world_image at_start = run_first_start(987654321, 0);
    const world_image a = run_first_start(987654321, 500);
    const world_image b = run_first_start(987654321, 500);
    EXPECT_TRUE(a == b);
    EXPECT_FALSE(a.slots == at_start.slots);  // the beings did move, age, think
    EXPECT_FALSE(a.brains == at_start.brains);
    EXPECT_FALSE(run_first_start(987654322, 0) == at_start);
}

TEST(SimInit, NewWorldRepeatsTheIslandAndFoundersButCarriesTheWeatherSum) {
    const world_image first = run_first_start(4242, 0);
    ASSERT_NE(first_start(77), nullptr);
    sim_group& g = sim_group_get();
    for (int k = 0; k < 400; ++k) sim_cycle(g);
    // Deaths move records and brain references around.
    for (std::uint32_t i = 0; i < g.number_beings; i += 2) g.beings[i].energy = 0;
    remove_dead_beings(g);
    g.selected_being = 3;
    ASSERT_NE(sim_init(1, 4242, arena_land_offset, arena_scratch_offset), nullptr);
    const world_image again = world_image::take(g);
    EXPECT_EQ(again.land, first.land);
    EXPECT_EQ(again.topography, first.topography);
    EXPECT_EQ(again.number_beings, first.number_beings);
    EXPECT_EQ(g.selected_being, 0);
    EXPECT_NE(again.weather[weather_sum_index], first.weather[weather_sum_index]);
    for (std::uint32_t i = 0; i < g.number_beings; ++i) {
        // The same 30-byte blocks: locations, genes, seeds, and brain
        // constants, since no slot lost its brain.
        ASSERT_EQ(std::memcmp(&again.slots[33 * i], &first.slots[33 * i], being_block_bytes), 0) << i;
        EXPECT_NE(g.beings[i].brain, no_brain);
    }
    for (std::size_t i = 0; i < std::size_t{g.max_beings} * brain_bytes; ++i) ASSERT_EQ(g.brain_region[i], 0);
    arena_release();
}

TEST(SimInit, RebuildKeepsWhatTheFileStored) {
    const world_image reference = run_first_start(31337, 0);
    ASSERT_NE(first_start(1), nullptr);
    sim_group& g = sim_group_get();
    for (int k = 0; k < 50; ++k) sim_cycle(g);
    // What a file reader writes: the land's ten bytes, the beings' blocks, the count.
    land_block_read(*g.land, reference.land);
    g.land->time = 700;
    g.land->date[0] = 1234;
    g.land->date[1] = 5;
    being_block_read(g.beings[0], std::span<const std::uint8_t, being_block_bytes>(reference.slots.data(), 30));
    g.number_beings = 1;
    g.cycle_rate = 9;
    g.rate_count = 9;
    g.selected_being = -1;
    ASSERT_NE(sim_init(0, 0, arena_land_offset, arena_scratch_offset), nullptr);
    EXPECT_EQ(g.land->time, 700);
    EXPECT_EQ(g.land->date[0], 1234);
    EXPECT_EQ(g.land->date[1], 5);
    EXPECT_EQ(g.land->genetics[0], reference.land[6] | (reference.land[7] << 8));
    EXPECT_EQ(std::memcmp(g.land->topography, reference.topography.data(), 65536), 0);  // regenerated
    EXPECT_EQ(g.number_beings, 1u);
    EXPECT_EQ(g.selected_being, 0);
    EXPECT_EQ(g.cycle_rate, 0u);
    EXPECT_EQ(g.rate_count, 0u);
    for (std::size_t i = 0; i < std::size_t{g.max_beings} * brain_bytes; ++i) ASSERT_EQ(g.brain_region[i], 0);

    // A file without beings: selected 0 until the first removal sets -1.
    g.number_beings = 0;
    ASSERT_NE(sim_init(0, 0, arena_land_offset, arena_scratch_offset), nullptr);
    EXPECT_EQ(g.selected_being, 0);
    error_add(nullptr);
    sim_cycle(g);
    EXPECT_EQ(g.selected_being, -1);
    EXPECT_EQ(error_list_get().error_count, 1);
    error_add(nullptr);
    arena_release();
}

void* refuse(std::size_t) { return nullptr; }
void release_nothing(void*) {}
const engine_allocator refusing{refuse, release_nothing};

TEST(SimInit, WithoutAnArenaNothingButTheTimingIsSet) {
    engine_alloc_set(&refusing);
    EXPECT_EQ(sim_init(2, 1234, arena_land_offset, arena_scratch_offset), nullptr);
    engine_alloc_set(nullptr);
    const sim_group& g = sim_group_get();
    EXPECT_EQ(g.clock_ticks, 1234u);
    EXPECT_EQ(g.rate_start, 1234u);
    EXPECT_EQ(g.land, nullptr);
    EXPECT_EQ(g.selected_being, 0);
    // A new world or a rebuild cannot run before a first start made the arena.
    EXPECT_EQ(sim_init(1, 5, arena_land_offset, arena_scratch_offset), nullptr);
    EXPECT_EQ(sim_init(0, 5, arena_land_offset, arena_scratch_offset), nullptr);
    EXPECT_EQ(sim_arena(), nullptr);
}

TEST(Clock, MinutesDaysAndCenturies) {
    struct clock_case {
        std::uint16_t time, day, century, to_time, to_day, to_century;
    };
    const clock_case cases[] = {
        {1439, 36399, 7, 0, 0, 8}, {1439, 36399, 65535, 0, 0, 0}, {1439, 5, 3, 0, 6, 3}, {100, 5, 2, 101, 5, 2},
        {0, 0, 0, 1, 0, 0},
    };
    for (const auto& c : cases) {
        land_state land{};
        land.time = c.time;
        land.date[0] = c.day;
        land.date[1] = c.century;
        sim_group g{};
        g.land = &land;
        clock_advance(g);
        EXPECT_EQ(land.time, c.to_time);
        EXPECT_EQ(land.date[0], c.to_day);
        EXPECT_EQ(land.date[1], c.to_century);
    }
}

TEST(CycleRate, APeriodClosesAfterMoreThan600Ticks) {
    sim_group g{};
    g.number_beings = 20;
    std::vector<std::uint32_t> closed_at;
    for (std::uint32_t tick = 1; tick <= 1900; ++tick) {
        g.clock_ticks = tick;
        rate_update(g);
        if (g.rate_count == 0) {
            closed_at.push_back(tick);
            EXPECT_EQ(g.cycle_rate, 12020u);
            EXPECT_EQ(g.rate_start, tick);
        }
    }
    EXPECT_EQ(closed_at, (std::vector<std::uint32_t>{601, 1202, 1803}));
    // A clock behind the start closes the period at once.
    g.rate_start = 5000;
    g.clock_ticks = 10;
    g.rate_count = 7;
    rate_update(g);
    EXPECT_EQ(g.cycle_rate, 27u);
    EXPECT_EQ(g.rate_count, 0u);
}

TEST(SimCycle, RunsItsStepsInOrder) {
    ASSERT_NE(first_start(2024), nullptr);
    sim_group& g = sim_group_get();
    // Behaviour sees the advanced clock: at 351 a founder (on land, full
    // energy, standing) sleeps; the cycle makes it 352 first, so it wakes.
    g.land->time = 351;
    g.clock_ticks = 2024;
    g.number_beings = 2;
    g.beings[1].energy = 1;  // hungry but moving, so it does not eat: dies in the
    g.beings[1].speed = 5;   // energy step and is removed in the same cycle
    std::vector<std::int32_t> weather_before(g.weather, g.weather + weather_integers);
    sim_cycle(g);
    EXPECT_EQ(g.land->time, 352);
    EXPECT_TRUE(g.beings[0].state & state_awake);
    EXPECT_EQ(g.beings[0].speed, 1);
    EXPECT_EQ(g.number_beings, 1u);
    EXPECT_EQ(g.rate_count, 1u);  // the beings that remain after removal
    EXPECT_NE(std::vector<std::int32_t>(g.weather, g.weather + weather_integers), weather_before);

    // With no beings the clock and the weather still run; the rate counts 0.
    g.number_beings = 0;
    g.selected_being = -1;
    g.rate_count = 0;
    weather_before.assign(g.weather, g.weather + weather_integers);
    sim_cycle(g);
    EXPECT_EQ(g.land->time, 353);
    EXPECT_EQ(g.rate_count, 0u);
    EXPECT_NE(std::vector<std::int32_t>(g.weather, g.weather + weather_integers), weather_before);
    arena_release();
}

}  // namespace
