// Speed of the brain step: the straightforward sequential rule (the baseline),
// the engine's plain step of one contiguous block, and the lane-interleaved
// kernel, in cell updates per second. The kernel runs twice: the build in use
// on this processor (AVX2 where it has it) and the build for any processor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <random>
#include <vector>

#include "bench/straightforward_brain.h"
#include "beings/brain.h"
#include "beings/brain_lanes.h"

namespace {

constexpr std::uint16_t awake_triple[3] = {171, 0, 146};

std::vector<std::uint8_t> random_bytes(std::size_t n) {
    std::mt19937 rng(7);
    std::vector<std::uint8_t> v(n);
    for (auto& b : v) b = static_cast<std::uint8_t>(rng());
    return v;
}

void BM_brain_step_baseline(benchmark::State& state) {
    auto brain = random_bytes(brain_bytes);
    for (auto _ : state) {
        straightforward_step(brain.data(), awake_triple);
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(32768.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_brain_step_baseline);

// The engine's brain_step: the same rule, the chain through memory, the
// modulo confined to the first and last 1024 cells.
void BM_brain_step_plain(benchmark::State& state) {
    auto brain = random_bytes(brain_bytes);
    for (auto _ : state) {
        brain_step(std::span<std::uint8_t, brain_bytes>(brain.data(), brain_bytes), awake_triple);
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] = benchmark::Counter(32768.0 * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_brain_step_plain);

using lanes_step = void (*)(std::uint8_t*, std::uint32_t, const brain_lane_triples&, std::uint32_t) noexcept;

void BM_brain_step_lanes(benchmark::State& state, lanes_step step) {
    auto group = random_bytes(static_cast<std::size_t>(brain_lanes) * brain_bytes);
    brain_lane_triples t{};
    for (std::uint32_t l = 0; l < brain_lanes; ++l) brain_lanes_set_triple(t, l, awake_triple);
    for (auto _ : state) {
        step(group.data(), brain_lanes, t, (1u << brain_lanes) - 1u);  // every lane, one bit each, as the brain pass asks
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] =
        benchmark::Counter(32768.0 * brain_lanes * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_brain_step_lanes, in_use, brain_lanes_step);
BENCHMARK_CAPTURE(BM_brain_step_lanes, portable, brain_lanes_step_portable);

// A partial group as the last group of a full world's region (151 blocks:
// 7 lanes, 6 of them stepping).
void BM_brain_step_lanes_partial(benchmark::State& state, lanes_step step) {
    const std::uint32_t width = 151 % brain_lanes;
    auto group = random_bytes(static_cast<std::size_t>(width) * brain_bytes);
    brain_lane_triples t{};
    for (std::uint32_t l = 0; l < width; ++l) brain_lanes_set_triple(t, l, awake_triple);
    for (auto _ : state) {
        step(group.data(), width, t, (1u << (width - 1)) - 1u);  // one lane masked
        benchmark::ClobberMemory();
    }
    state.counters["cells/s"] =
        benchmark::Counter(32768.0 * (width - 1) * state.iterations(), benchmark::Counter::kIsRate);
}
BENCHMARK_CAPTURE(BM_brain_step_lanes_partial, in_use, brain_lanes_step);
BENCHMARK_CAPTURE(BM_brain_step_lanes_partial, portable, brain_lanes_step_portable);

}  // namespace
