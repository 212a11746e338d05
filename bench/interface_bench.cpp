// Speed of the drawing half of a frame (map, terrain, overlay, meters,
// errors, brain) on a full world of 150 beings, beside the simulation cycle
// it accompanies.
#include <benchmark/benchmark.h>

#include <cstring>

#include "core/sim_group.h"
#include "interface/frame.h"
#include "sim/sim_cycle.h"

namespace {

// A world from a fixed seed, its founders copied about the island until 150
// beings live (each slot keeps its own brain block), every brain busy.
sim_group& full_world() {
    static bool made = false;
    sim_group& g = sim_group_get();
    if (!made) {
        interface_init(2, 0x5EED2026u);
        const std::uint32_t founders = g.number_beings;
        for (std::uint32_t i = founders; i < 150 && i < g.max_beings; ++i) {
            const brain_ref own = g.beings[i].brain;
            g.beings[i] = g.beings[i % founders];
            g.beings[i].brain = own;
            g.beings[i].location_x = static_cast<std::uint16_t>((g.beings[i].location_x + 977 * i) & 16383);
            g.beings[i].location_y = static_cast<std::uint16_t>((g.beings[i].location_y + 5003 * i) & 16383);
        }
        g.number_beings = 150 < g.max_beings ? 150 : g.max_beings - 1;
        for (std::uint32_t k = 0; k < 60; ++k) {  // let the weather and the brains get going
            g.clock_ticks = k;
            sim_cycle(g);
        }
        made = true;
    }
    return g;
}

void BM_draw_frame(benchmark::State& state) {
    sim_group& g = full_world();
    for (auto _ : state) {
        draw_frame(g, 1);
        benchmark::DoNotOptimize(g.screen_base[256 * 512 + 256]);
    }
    state.counters["beings"] = g.number_beings;
}
BENCHMARK(BM_draw_frame)->Unit(benchmark::kMicrosecond);

void BM_sim_cycle(benchmark::State& state) {
    sim_group& g = full_world();
    for (auto _ : state) sim_cycle(g);
    state.counters["beings"] = g.number_beings;
}
BENCHMARK(BM_sim_cycle)->Unit(benchmark::kMicrosecond);

}  // namespace
