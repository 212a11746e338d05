// Cost of the runner's checkpoints of a full world (150 beings, their brains
// stepped for 600 cycles so that none is still blank): the world's byte
// image alone, which is all the run waits for, the image compressed into the
// checkpoint file's bytes, and the whole write (image, compression, the file
// replaced in one step), which --checkpoint does on a thread of its own
// beside the run. The counters give the sizes, and one checkpoint a minute
// of wall time as a share of the minute: of the run's own time (the image),
// and of one more core's (the write).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "beings/birth.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "files/world_state.h"
#include "interface/frame.h"
#include "shell/cli/checkpoint_file.h"
#include "shell/common/file_access.h"
#include "sim/sim_cycle.h"

namespace {

sim_group* full_world() {
    static bool made = false;
    if (!made) {
        if (!interface_init(2, 20240601)) return nullptr;
        sim_group& g = sim_group_get();
        std::uint16_t next = 0;
        while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{++next});
        g.land->time = 600;
        for (std::uint32_t c = 1; c <= 600; ++c) {
            g.clock_ticks = c;
            sim_cycle(g);
        }
        made = true;
    }
    return &sim_group_get();
}

std::vector<std::uint8_t> image_of(const sim_group& g) {
    std::vector<std::uint8_t> bytes(world_state_bytes(g));
    world_state_write(g, bytes);
    return bytes;
}

void sizes(benchmark::State& state, const sim_group& g, std::size_t raw, std::size_t file) {
    state.counters["beings"] = g.number_beings;
    state.counters["raw_MB"] = static_cast<double>(raw) / 1e6;
    state.counters["file_MB"] = static_cast<double>(file) / 1e6;
}

void BM_world_image(benchmark::State& state) {
    sim_group* g = full_world();
    if (!g) return state.SkipWithError("no arena");
    std::size_t raw = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) raw = image_of(*g).size();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    sizes(state, *g, raw, 0);
    state.counters["per_minute_pct"] = seconds / static_cast<double>(state.iterations()) / 60.0 * 100.0;
}
BENCHMARK(BM_world_image)->Unit(benchmark::kMillisecond);

void BM_checkpoint_encode(benchmark::State& state) {
    sim_group* g = full_world();
    if (!g) return state.SkipWithError("no arena");
    const std::vector<std::uint8_t> image = image_of(*g);
    std::size_t file = 0;
    for (auto _ : state) file = checkpoint_encode(image).size();
    sizes(state, *g, image.size(), file);
}
BENCHMARK(BM_checkpoint_encode)->Unit(benchmark::kMillisecond);

void BM_checkpoint_write(benchmark::State& state) {
    sim_group* g = full_world();
    if (!g) return state.SkipWithError("no arena");
    const std::string path = (std::filesystem::temp_directory_path() / "tarvolen-bench.ck").string();
    std::size_t raw = 0, file = 0;
    const auto started = std::chrono::steady_clock::now();
    for (auto _ : state) {
        const std::vector<std::uint8_t> image = image_of(*g);
        const std::vector<std::uint8_t> bytes = checkpoint_encode(image);
        if (file_replace(path, bytes.data(), bytes.size())) return state.SkipWithError("cannot write the file");
        raw = image.size();
        file = bytes.size();
    }
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    std::remove(path.c_str());
    sizes(state, *g, raw, file);
    // One write a minute: its share of the minute, in per cent.
    state.counters["per_minute_pct"] = seconds / static_cast<double>(state.iterations()) / 60.0 * 100.0;
}
BENCHMARK(BM_checkpoint_write)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
