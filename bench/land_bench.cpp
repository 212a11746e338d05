// Speed of world set-up and of the per-cycle weather: land generation with
// the weather settled over it (once per new world), and one weather step
// (once per cycle), in the real arena.
#include <benchmark/benchmark.h>

#include <span>

#include "core/sim_group.h"
#include "land/land.h"
#include "land/weather.h"

namespace {

// The arena of the island of genetics (0x1234, 0x5678), made once.
sim_group& island() {
    static sim_group* group = [] {
        std::uint8_t* arena = arena_make(arena_land_offset);
        if (!arena) return static_cast<sim_group*>(nullptr);
        sim_group& g = sim_group_get();
        g.land->genetics[0] = 0x1234;
        g.land->genetics[1] = 0x5678;
        land_clear(*g.land, 2);
        land_generate(*g.land, std::span<std::uint8_t, 65536>{arena + arena_scratch_offset, 65536});
        weather_init(g);
        return &g;
    }();
    return *group;
}

std::span<std::uint8_t, 65536> scratch() { return std::span<std::uint8_t, 65536>{sim_arena() + arena_scratch_offset, 65536}; }

void land_and_weather_setup(benchmark::State& state) {
    sim_group& g = island();
    for (auto _ : state) {
        land_clear(*g.land, 0);
        land_generate(*g.land, scratch());
        weather_init(g);
        benchmark::DoNotOptimize(g.weather[weather_sum_index]);
    }
}
BENCHMARK(land_and_weather_setup)->Unit(benchmark::kMillisecond);

void land_generate_alone(benchmark::State& state) {
    sim_group& g = island();
    for (auto _ : state) {
        land_clear(*g.land, 0);
        land_generate(*g.land, scratch());
        benchmark::DoNotOptimize(g.land->topography[0]);
    }
}
BENCHMARK(land_generate_alone)->Unit(benchmark::kMillisecond);

// One of the 28 smoothing sweeps of a generation.
void land_smooth_sweep(benchmark::State& state) {
    sim_group& g = island();
    for (auto _ : state) {
        land_smooth(std::span<const std::uint8_t, 65536>{g.land->topography}, scratch());
        benchmark::DoNotOptimize(scratch()[0]);
    }
}
BENCHMARK(land_smooth_sweep)->Unit(benchmark::kMicrosecond);

void weather_step_alone(benchmark::State& state) {
    sim_group& g = island();
    for (auto _ : state) {
        weather_step(g);
        benchmark::DoNotOptimize(g.weather[weather_sum_index]);
    }
}
BENCHMARK(weather_step_alone)->Unit(benchmark::kMicrosecond);

}  // namespace
