// Speed of a running world: the brain pass of a full world (the
// straightforward rule one brain at a time, then the engine's on 1 to 15
// threads and the default), a full-world cycle (150 beings by day) on the same
// thread counts in being-cycles per second, one at a time and in runs, a new world's cycle (37
// founders), and the drawing of one frame on 1 and 8 threads. Thread count 0
// is the default (one per core). The CPU column is the whole process's CPU
// time, every thread's, so that it shows what the threads cost beside what
// they gain.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "beings/birth.h"
#include "beings/brain.h"
#include "bench/straightforward_brain.h"
#include "core/random.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "interface/frame.h"
#include "sim/sim_cycle.h"

namespace {

constexpr std::uint32_t world_seed = 20240601;

// A first start, then founders until every slot but one is full, by day.
bool make_full_world(std::uint16_t& next) {
    if (!sim_arena() && !interface_init(2, world_seed)) return false;
    sim_group& g = sim_group_get();
    while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{++next});
    g.land->time = 600;
    return true;
}

// A full world on the benchmark's thread count (its argument), or null when
// no arena could be made (the benchmark is then skipped).
sim_group* full_world_on_threads(benchmark::State& state, std::uint16_t& next) {
    if (!make_full_world(next)) {
        state.SkipWithError("no arena");
        return nullptr;
    }
    sim_threads_set(static_cast<std::uint32_t>(state.range(0)));
    return &sim_group_get();
}

// The thread counts a world is measured on, in real time (the pool's
// threads work while the timing thread waits), with the process's CPU time.
void on_thread_counts(benchmark::internal::Benchmark* b) {
    b->ArgName("threads")->Arg(1)->Arg(2)->Arg(4)->Arg(8)->Arg(10)->Arg(12)->Arg(15)->Arg(0);
    b->Unit(benchmark::kMillisecond)->UseRealTime()->MeasureProcessCPUTime();
}

// The baseline brain pass: every being's triple, draws and poke as the
// engine makes them, then the straightforward step of its block, the blocks
// one after the other in a plain 65536-byte-per-block region.
void BM_brain_pass_full_world_baseline(benchmark::State& state) {
    std::uint16_t next = 0;
    if (!make_full_world(next)) {
        state.SkipWithError("no arena");
        return;
    }
    sim_group& g = sim_group_get();
    std::vector<std::uint8_t> region(static_cast<std::size_t>(g.max_beings) * brain_bytes, 0);
    for (auto _ : state) {
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            std::uint16_t triple[3];
            brain_triple(g, i, triple);
            being& b = g.beings[i];
            const std::uint16_t where = random16(b.seed);
            const auto what = static_cast<std::uint8_t>(random16(b.seed));
            std::uint8_t* block = region.data() + static_cast<std::size_t>(b.brain) * brain_bytes;
            block[where & 32767] = what;
            straightforward_step(block, triple);
        }
        benchmark::ClobberMemory();
    }
    state.counters["brains/s"] =
        benchmark::Counter(double(g.number_beings) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_brain_pass_full_world_baseline)->Unit(benchmark::kMillisecond);

void BM_brain_pass_full_world(benchmark::State& state) {
    std::uint16_t next = 0;
    sim_group* world = full_world_on_threads(state, next);
    if (!world) return;
    sim_group& g = *world;
    for (auto _ : state) {
        brain_pass(g);
        benchmark::ClobberMemory();
    }
    state.counters["brains/s"] =
        benchmark::Counter(double(g.number_beings) * state.iterations(), benchmark::Counter::kIsRate);
    sim_threads_set(0);
}
BENCHMARK(BM_brain_pass_full_world)->Apply(on_thread_counts);

// A full world kept full (beings that die are replaced outside the timing),
// in runs of `run` cycles: one at a time (sim_cycle), or in runs of 64 as the
// runner takes them (sim_cycles). The rate count, restarted before each run
// (the period does not close within one), gives its being-cycles.
void full_world_cycles(benchmark::State& state, std::uint32_t run) {
    std::uint16_t next = 0;
    sim_group* world = full_world_on_threads(state, next);
    if (!world) return;
    sim_group& g = *world;
    std::uint32_t ticks = 0;
    double being_cycles = 0;
    for (auto _ : state) {
        if (g.number_beings < g.max_beings - 1 || g.land->time > 1100 - run) {
            state.PauseTiming();
            make_full_world(next);
            state.ResumeTiming();
        }
        g.clock_ticks = ticks;
        g.rate_start = ticks;
        g.rate_count = 0;
        ticks += sim_cycles(g, run);
        being_cycles += g.rate_count;
    }
    state.counters["being-cycles/s"] = benchmark::Counter(being_cycles, benchmark::Counter::kIsRate);
    sim_threads_set(0);
}

void BM_sim_cycle_full_world(benchmark::State& state) { full_world_cycles(state, 1); }
BENCHMARK(BM_sim_cycle_full_world)->Apply(on_thread_counts);

void BM_sim_cycles_full_world(benchmark::State& state) { full_world_cycles(state, 64); }
BENCHMARK(BM_sim_cycles_full_world)->Apply(on_thread_counts);

// A new world as a first start leaves it: 37 founders, from midnight.
void BM_sim_cycle_new_world(benchmark::State& state) {
    if (!interface_init(sim_arena() ? 1 : 2, world_seed)) {
        state.SkipWithError("no arena");
        return;
    }
    sim_threads_set(static_cast<std::uint32_t>(state.range(0)));
    sim_group& g = sim_group_get();
    std::uint32_t ticks = 0;
    std::uint32_t cycles = 0;
    for (auto _ : state) {
        if (cycles++ == 1440) {  // a day, then the same new world again
            state.PauseTiming();
            interface_init(1, world_seed);
            cycles = 0;
            state.ResumeTiming();
        }
        g.clock_ticks = ticks++;
        sim_cycle(g);
    }
    state.counters["cycles/s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    sim_threads_set(0);
}
BENCHMARK(BM_sim_cycle_new_world)->Apply(on_thread_counts);

// One frame's drawing (map, terrain, weather overlay, meters, errors, brain)
// of a full world; the terrain view's strips share out over the threads.
void BM_draw_frame(benchmark::State& state) {
    std::uint16_t next = 0;
    sim_group* world = full_world_on_threads(state, next);
    if (!world) return;
    sim_group& g = *world;
    for (auto _ : state) {
        draw_frame(g, 1);
        benchmark::ClobberMemory();
    }
    sim_threads_set(0);
}
BENCHMARK(BM_draw_frame)->ArgName("threads")->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
