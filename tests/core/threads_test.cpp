// The same world run on 1, 2 and 7 threads, with a script loaded and with
// the built-in behaviour, ends byte for byte the same: the land's stored block,
// the group's counters, every slot's stored block, brain reference and state,
// the weather, and every brain block.
#include <gtest/gtest.h>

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

// Long enough to pass dawn (minute 352) from a start at minute 300, with
// births, deaths and the script's brain writes along the way. The sanitizer
// builds run a smaller world (two groups of brains), ThreadSanitizer's for
// fewer cycles still: it watches every byte the brain kernel touches.
#if defined(__SANITIZE_THREAD__)
constexpr int world_cycles = 12;
constexpr std::uint32_t world_beings = 40;
#elif defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int world_cycles = 150;
constexpr std::uint32_t world_beings = 40;
#else
constexpr int world_cycles = 400;
constexpr std::uint32_t world_beings = 100;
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

// A first start (a new world in a used arena would carry its weather sum
// over) filled up to world_beings, run on `threads` threads.
world_bytes run_world(std::uint32_t threads, bool scripted) {
    sim_threads_set(threads);
    EXPECT_NE(sim_init(2, 0x5EED1234, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    std::uint16_t r = 1;
    while (g.number_beings < world_beings) being_birth(g, 0, -std::int32_t{r++});
    g.land->time = 300;
    if (scripted) {
        std::vector<std::uint8_t> source = brain_script();
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(script_load(source.data(), static_cast<std::uint32_t>(source.size())), 0);
    }
    for (int k = 0; k < world_cycles; ++k) {
        g.clock_ticks = static_cast<std::uint32_t>(k * 7);
        sim_cycle(g);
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

}  // namespace
