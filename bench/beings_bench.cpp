// Speed of the beings: one simulation cycle of a full world (150 beings, by
// day) and one cellular step of one brain.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>

#include "beings/birth.h"
#include "beings/brain.h"
#include "core/random.h"
#include "core/sim_group.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

namespace {

// Founders drawn until the array is full (max_beings - 1).
void fill_with_founders(sim_group& g, std::uint16_t& next) {
    while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{++next});
}

void bm_sim_cycle_full_world(benchmark::State& state) {
    if (!sim_init(2, 20240601, arena_land_offset, arena_scratch_offset)) {
        state.SkipWithError("no arena");
        return;
    }
    sim_group& g = sim_group_get();
    // Carries on through every refill, so later founders get fresh negative numbers instead of
    // repeating the first ones.
    std::uint16_t next = 0;
    fill_with_founders(g, next);
    g.land->time = 600;
    std::uint32_t ticks = 0;
    for (auto _ : state) {
        // Checked before each cycle, so every timed cycle starts with at least max_beings - 1
        // beings and a time no later than 1100; deaths in one cycle are made good before the next.
        if (g.number_beings < g.max_beings - 1 || g.land->time > 1100) {
            // Births cost time too; the pause keeps them out of the measured cycle.
            state.PauseTiming();
            fill_with_founders(g, next);
            g.land->time = 600;
            state.ResumeTiming();
        }
        g.clock_ticks = ticks++;
        sim_cycle(g);
    }
    state.counters["beings"] = g.number_beings;
    // The full count holds here because the loop refills before each cycle.
    state.SetItemsProcessed(state.iterations() * (g.max_beings - 1));  // being-cycles
    // Comes last because g is still read for the counters above.
    arena_release();
}
BENCHMARK(bm_sim_cycle_full_world)->Unit(benchmark::kMillisecond);

void bm_brain_step(benchmark::State& state) {
    static std::array<std::uint8_t, brain_bytes> brain{};
    random_seed seed{{0x1234, 0x5678}};
    // The fixed seed refills the static array, so each run starts from the same bytes.
    for (auto& cell : brain) cell = static_cast<std::uint8_t>(random16(seed));
    const std::uint16_t awake[3] = {171, 0, 146};
    for (auto _ : state) {
        brain_step(brain, awake);
        // Lets the brain's address escape, so ClobberMemory forces the step's writes to be kept.
        benchmark::DoNotOptimize(brain.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * brain_grid_cells);  // cell updates
}
BENCHMARK(bm_brain_step)->Unit(benchmark::kMicrosecond);

}  // namespace
