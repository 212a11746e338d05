// The same world run on 1, 2 and 7 threads, with a script loaded and with
// the built-in behaviour, ends byte for byte the same: the land's stored block,
// the group's counters, every slot's stored block, brain reference and state,
// the weather, and every brain block.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "beings/birth.h"
#include "beings/brain.h"
#include "core/sim_cycle.h"
#include "core/sim_group.h"
#include "core/sim_init.h"
#include "core/worker_pool.h"
#include "script/script_host.h"

namespace {

// Long enough to pass dawn (minute 352) from the start, with
// births, deaths and the script's brain writes along the way. The sanitizer
// builds run a smaller world (three groups of brains, and enough beings that
// a run of cycles starts each one beside the last one's steps),
// ThreadSanitizer's for fewer cycles still: it watches every byte the brain
// kernel touches.
#if defined(__SANITIZE_THREAD__)
constexpr int world_cycles = 12;
constexpr std::uint32_t world_beings = 48;
constexpr std::uint16_t world_start = 345;  // dawn within the cycles, so that the beings take turns
#elif defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int world_cycles = 150;
constexpr std::uint32_t world_beings = 48;
constexpr std::uint16_t world_start = 300;
#else
constexpr int world_cycles = 400;
constexpr std::uint32_t world_beings = 100;
constexpr std::uint16_t world_start = 300;
#endif

struct world_bytes {
    std::vector<std::uint8_t> records;
    std::vector<std::uint8_t> brains;
    bool operator==(const world_bytes&) const = default;
};

world_bytes take(const sim_group& g) {
    world_bytes w;
    std::array<std::uint8_t, land_block_bytes> land{};
    land_block_write(*g.land, land);
    w.records.assign(land.begin(), land.end());
    for (const std::uint32_t v : {g.number_beings, g.ratio_female, g.ratio_male,
                                  static_cast<std::uint32_t>(g.selected_being), g.rate_count, g.cycle_rate})
        for (int k = 0; k < 4; ++k) w.records.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    for (std::uint32_t i = 0; i < g.max_beings; ++i) {
        std::array<std::uint8_t, being_block_bytes> stored{};
        being_block_write(g.beings[i], stored);
        w.records.insert(w.records.end(), stored.begin(), stored.end());
        w.records.push_back(static_cast<std::uint8_t>(g.beings[i].brain & 0xFF));
        w.records.push_back(static_cast<std::uint8_t>(g.beings[i].brain >> 8));
        w.records.push_back(g.beings[i].state);
    }
    const auto* weather = reinterpret_cast<const std::uint8_t*>(g.weather);
    w.records.insert(w.records.end(), weather, weather + 4 * weather_integers);
    std::array<std::uint8_t, brain_bytes> block{};
    for (std::uint32_t b = 0; b < g.max_beings; ++b) {
        brain_block_copy(g, static_cast<brain_ref>(b), block);
        w.brains.insert(w.brains.end(), block.begin(), block.end());
    }
    return w;
}

std::vector<std::uint8_t> brain_script() {
    std::ifstream in(std::string(TARVOLEN_SOURCE_DIR) + "/examples/brain.tvs", std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// How the cycles are run: one sim_cycle at a time with clock_ticks step k
// for cycle k, or sim_cycles in runs of these lengths in turn (clock_ticks
// k), so that a run's end falls at every point of a day's pattern.
struct cycles_by {
    bool runs = false;
    std::uint32_t step = 7;
};
constexpr int run_lengths[] = {1, 9, 2, 64, 3, 30};

// A first start (a new world in a used arena would carry its weather sum
// over) filled up to world_beings, run on `threads` threads.
world_bytes run_world(std::uint32_t threads, bool scripted, cycles_by by = {}) {
    sim_threads_set(threads);
    EXPECT_NE(sim_init(2, 0x5EED1234, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    std::uint16_t r = 1;
    while (g.number_beings < world_beings) being_birth(g, 0, -std::int32_t{r++});
    g.land->time = world_start;
    if (scripted) {
        std::vector<std::uint8_t> source = brain_script();
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(script_load(source.data(), static_cast<std::uint32_t>(source.size())), 0);
    }
    if (!by.runs) {
        for (int k = 0; k < world_cycles; ++k) {
            g.clock_ticks = static_cast<std::uint32_t>(k) * by.step;
            sim_cycle(g);
        }
    } else {
        for (int k = 0, r = 0; k < world_cycles; ++r) {
            const int run = std::min(run_lengths[r % std::size(run_lengths)], world_cycles - k);
            g.clock_ticks = static_cast<std::uint32_t>(k);
            EXPECT_EQ(sim_cycles(g, static_cast<std::uint32_t>(run)), static_cast<std::uint32_t>(run));
            EXPECT_EQ(g.clock_ticks, static_cast<std::uint32_t>(k + run - 1));
            k += run;
        }
    }
    EXPECT_EQ(loaded_script != nullptr, scripted);  // the script kept running throughout
    script_destroy(loaded_script);
    loaded_script = nullptr;
    world_bytes w = take(g);
    arena_release();
    return w;
}

TEST(Threads, SameWorldOnAnyThreadCount) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "with the brain script" : "built-in behaviour");
        const world_bytes one = run_world(1, scripted);
        for (const std::uint32_t threads : {2u, 7u}) {
            const world_bytes many = run_world(threads, scripted);
            EXPECT_TRUE(many.records == one.records) << threads << " threads: records differ";
            EXPECT_TRUE(many.brains == one.brains) << threads << " threads: brains differ";
        }
    }
    sim_threads_set(0);
}

// Runs of cycles, each cycle's behaviour beside the brain steps of the one
// before, end as the same cycles one at a time with the same clock.
TEST(Threads, RunsOfCyclesMatchSingleCycles) {
    for (const bool scripted : {false, true}) {
        SCOPED_TRACE(scripted ? "with the brain script" : "built-in behaviour");
        const world_bytes one = run_world(1, scripted, {false, 1});
        for (const std::uint32_t threads : {2u, 7u, 12u}) {
            const world_bytes runs = run_world(threads, scripted, {true, 1});
            EXPECT_TRUE(runs.records == one.records) << threads << " threads: records differ";
            EXPECT_TRUE(runs.brains == one.brains) << threads << " threads: brains differ";
        }
    }
    sim_threads_set(0);
}

// A run of cycles ends after the cycle that leaves the world without beings,
// in the same state as single cycles up to that one. Every being is set
// about to die: moving (so it does not stop to eat) on its last unit of energy.
TEST(Threads, RunOfCyclesEndsWhenTheWorldEmpties) {
    const auto dying_world = [](std::uint32_t threads) {
        sim_threads_set(threads);
        EXPECT_NE(sim_init(2, 0x5EED1234, arena_land_offset, arena_scratch_offset), nullptr);
        sim_group& g = sim_group_get();
        std::uint16_t r = 1;
        while (g.number_beings < world_beings) being_birth(g, 0, -std::int32_t{r++});
        g.land->time = 600;
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            g.beings[i].energy = 1;
            g.beings[i].speed = 5;
        }
        g.clock_ticks = 0;
        return &g;
    };
    sim_group& single = *dying_world(1);
    std::uint32_t cycles = 0;
    while (single.number_beings > 0 && cycles < 50) {
        single.clock_ticks = cycles;
        sim_cycle(single);
        ++cycles;
    }
    ASSERT_LT(cycles, 50u);
    const world_bytes one = take(single);
    arena_release();
    for (const std::uint32_t threads : {1u, 12u}) {
        sim_group& g = *dying_world(threads);
        EXPECT_EQ(sim_cycles(g, 50), cycles) << threads << " threads";
        EXPECT_TRUE(take(g) == one) << threads << " threads: the world differs";
        arena_release();
    }
    sim_threads_set(0);
}

}  // namespace
