// Every way of running cycles (one sim_cycle at a time, sim_cycles in runs
// of changing lengths with the weather step after the brain pass or beside
// it) on any thread count ends byte for byte as the seven steps called one
// after the other on the calling thread: the land's stored
// block, the group's counters, every slot's stored block, brain reference
// and state, the weather, every brain block, and the cycles run. Over a
// table of worlds: by day and across dawn, across midnight into a new
// century, under a script, and dying out.
//
// The steps depend on each other through what they write: the behaviour
// pass reads the wobble cell the brain steps wrote, the energy step draws
// on the seeds the brain pass drew on, removal and the next cycle read the
// energy step's results, and every step of a cycle ends before the next
// begins. A step whose work on the pool were not waited for would leave the
// next step reading half-made bytes: groups of brains take about a tenth of
// a millisecond each, so the worlds hold several, with more threads than
// groups, and the steps after would read them mid-step. The grass script
// reads the weather in the next cycle's behaviour pass, before its weather
// step, so a weather step beside the brain pass that were not waited for
// would be read half made; and where no being has a brain the brain pass
// ends long before the weather step.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "beings/behaviour.h"
#include "beings/birth.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "land/weather.h"
#include "script/script_host.h"
#include "sim/cycle_overlap.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"
#include "slot_bytes.h"

namespace {

// ThreadSanitizer watches every byte the brain kernel touches: its worlds
// are smaller and its runs shorter.
#if defined(__SANITIZE_THREAD__)
constexpr std::uint32_t crowd = 40;
constexpr int cycles_scale = 1;
#elif defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr std::uint32_t crowd = 60;
constexpr int cycles_scale = 4;
#else
constexpr std::uint32_t crowd = 100;
constexpr int cycles_scale = 10;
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
                                  static_cast<std::uint32_t>(g.selected_being), g.rate_count, g.cycle_rate,
                                  g.rate_start, g.clock_ticks})
        for (int k = 0; k < 4; ++k) w.records.push_back(static_cast<std::uint8_t>(v >> (8 * k)));
    append_slot_bytes(w.records, g);
    const auto* weather = reinterpret_cast<const std::uint8_t*>(g.weather);
    w.records.insert(w.records.end(), weather, weather + 4 * weather_integers);
    std::array<std::uint8_t, brain_bytes> block{};
    for (std::uint32_t b = 0; b < g.max_beings; ++b) {
        brain_block_copy(g, static_cast<brain_ref>(b), block);
        w.brains.insert(w.brains.end(), block.begin(), block.end());
    }
    return w;
}

std::vector<std::uint8_t> example_script(const char* name) {
    std::ifstream in(std::string(TARVOLEN_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A world of the table: a first start of `seed` (a new world in a used
// arena would carry its weather sum over) filled up to `beings`, at `time`
// of `day`, century `century`; `dying`: every being at top speed on its
// last few units of energy, so that all die within a few cycles, in the
// middle of a run; `brainless`: no being has a brain block, so the brain
// pass is over at once; `script`: an example script loaded.
struct world_case {
    const char* name;
    std::uint32_t seed;
    std::uint32_t beings;
    std::uint16_t time;
    std::uint16_t day;
    std::uint16_t century;
    int cycles;
    const char* script;
    bool dying;
    bool brainless;
};

const world_case worlds[] = {
    {"a new world across dawn", 0x5EED1234, 0, 340, 0, 0, 12 * cycles_scale, nullptr, false, false},
    {"a crowd by day, its females giving birth", 1, crowd, 600, 100, 0, 12 * cycles_scale, nullptr, false, false},
    {"a crowd across midnight into a new century", 7, crowd, 1437, 36399, 3, 8 * cycles_scale, nullptr, false, false},
    {"a crowd under the brain script", 0x5EED1234, crowd, 345, 40, 0, 8 * cycles_scale, "brain.tvs", false, false},
    {"a crowd under the partner script", 2026, crowd, 600, 40, 0, 5 * cycles_scale, "partner.tvs", false, false},
    {"a brainless crowd under the grass script", 3, crowd, 700, 40, 0, 20 * cycles_scale, "grass.tvs", false, true},
    {"a crowd dying out", 0x5EED1234, crowd, 600, 100, 0, 50, nullptr, true, false},
};

sim_group& make_world(const world_case& c, std::uint32_t threads) {
    sim_threads_set(threads);
    EXPECT_NE(sim_init(2, c.seed, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    std::uint16_t r = 1;
    while (g.number_beings < c.beings) being_birth(g, 0, -std::int32_t{r++});
    g.land->time = c.time;
    g.land->date[0] = c.day;
    g.land->date[1] = c.century;
    if (c.brainless)
        for (std::uint32_t i = 0; i < g.number_beings; ++i) g.beings[i].brain = no_brain;
    if (c.dying) {
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            g.beings[i].energy = static_cast<std::uint16_t>(1 + 6 * (i % 8));
            g.beings[i].speed = 39;
        }
    }
    if (c.script) {
        std::vector<std::uint8_t> source = example_script(c.script);
        EXPECT_FALSE(source.empty());
        EXPECT_EQ(script_load(source.data(), static_cast<std::uint32_t>(source.size())), 0);
    }
    return g;
}

// What a run left: the world's bytes, the cycles run, whether the script
// was still loaded at the end; and a digest of the weather field after each
// cycle (the reference) or each run (the others' runs that differ from it),
// taken as soon as the call returns, while a step not waited for would still
// be under way.
struct run_end {
    world_bytes world;
    int cycles = 0;
    bool script_kept = false;
    std::vector<std::uint64_t> weather_after;
    int weather_differs = 0;
};

std::uint64_t weather_digest(const sim_group& g) {
    std::uint64_t h = 0xcbf29ce484222325ull;
    for (std::uint32_t i = 0; i < weather_integers; ++i)
        h = (h ^ static_cast<std::uint32_t>(g.weather[i])) * 0x100000001b3ull;
    return h;
}

run_end finish(sim_group& g, int cycles, run_end end = {}) {
    end.world = take(g);
    end.cycles = cycles;
    end.script_kept = loaded_script != nullptr;
    script_unload();
    arena_release();
    return end;
}

// The reference: the seven steps as they read, one after the other, on the
// calling thread alone, clock_ticks k for cycle k, until the cycles are run
// or no being is left.
run_end literal_steps(const world_case& c) {
    sim_group& g = make_world(c, 1);
    run_end end;
    int k = 0;
    while (k < c.cycles) {
        g.clock_ticks = static_cast<std::uint32_t>(k);
        clock_advance(g);
        behaviour_pass(g, script_behaviour());
        weather_step(g);
        brain_pass(g);
        energy_and_movement(g);
        remove_dead_beings(g);
        rate_update(g);
        end.weather_after.push_back(weather_digest(g));
        ++k;
        if (g.number_beings == 0) break;
    }
    return finish(g, k, std::move(end));
}

// The ways of running the same cycles: one at a time, or in runs with the
// weather step after the brain pass or beside it.
enum class path { single_cycles, runs_in_turn, runs_weather_beside };

run_end run_by(const world_case& c, path by, std::uint32_t threads, const run_end& reference) {
    sim_group& g = make_world(c, threads);
    run_end end;
    const auto check_weather = [&](int cycles) {
        const std::size_t at = static_cast<std::size_t>(cycles) - 1;
        if (at >= reference.weather_after.size() || weather_digest(g) != reference.weather_after[at])
            ++end.weather_differs;
    };
    int k = 0;
    if (by == path::single_cycles) {
        while (k < c.cycles) {
            g.clock_ticks = static_cast<std::uint32_t>(k);
            sim_cycle(g);
            ++k;
            check_weather(k);
            if (g.number_beings == 0) break;
        }
        return finish(g, k, std::move(end));
    }
    // Runs of these lengths in turn, so that a run's end falls at every
    // point of the worlds' days; sim_cycles moves the clock on itself.
    constexpr int run_lengths[] = {1, 9, 2, 64, 3, 30};
    run_cycle_path_set(by == path::runs_in_turn ? run_cycle_path::plain : run_cycle_path::overlapped);
    for (int r = 0; k < c.cycles; ++r) {
        const int run = std::min(run_lengths[r % std::size(run_lengths)], c.cycles - k);
        g.clock_ticks = static_cast<std::uint32_t>(k);
        const auto ran = static_cast<int>(sim_cycles(g, static_cast<std::uint32_t>(run)));
        k += ran;
        check_weather(k);
        if (ran < run) break;  // the world emptied
    }
    run_cycle_path_set(run_cycle_path::automatic);
    return finish(g, k, std::move(end));
}

TEST(CyclePaths, EveryPathOnEveryThreadCountEndsAsTheSevenStepsInTurn) {
    for (const world_case& c : worlds) {
        SCOPED_TRACE(c.name);
        const run_end reference = literal_steps(c);
        if (c.dying) {
            EXPECT_GT(reference.cycles, 1) << "the world should die out within the second run";
            EXPECT_LT(reference.cycles, 10) << "the world should die out within the second run";
        } else {
            EXPECT_EQ(reference.cycles, c.cycles);
        }
        EXPECT_EQ(reference.script_kept, c.script != nullptr) << "the script should run throughout";
        for (const path by : {path::single_cycles, path::runs_in_turn, path::runs_weather_beside}) {
            for (const std::uint32_t threads : {1u, 2u, 7u, 12u}) {
                constexpr const char* path_names[] = {"single cycles", "runs, the steps in turn",
                                                      "runs, the weather beside the brains"};
                SCOPED_TRACE(testing::Message() << path_names[static_cast<int>(by)] << " on " << threads << " threads");
                const run_end end = run_by(c, by, threads, reference);
                EXPECT_EQ(end.cycles, reference.cycles);
                EXPECT_EQ(end.weather_differs, 0) << "the weather after a call differs";
                EXPECT_EQ(end.script_kept, reference.script_kept);
                EXPECT_TRUE(end.world.records == reference.world.records) << "records differ";
                EXPECT_TRUE(end.world.brains == reference.world.brains) << "brains differ";
            }
        }
    }
    sim_threads_set(0);
}

}  // namespace
