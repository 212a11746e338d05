// Speed of the being script: script_run_being on a script of a few dozen
// lines with a loop and a called function, over a small world; reported as
// runs per second (items_per_second).
#include <benchmark/benchmark.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/sim_group.h"
#include "land/weather.h"
#include "script/compiler.h"
#include "script/script_host.h"

namespace {

// Times compiling and running one script. The run benchmark lays out terrain and beings, compiles
// once, then gives each iteration to the next being in turn; the compile benchmark makes no world
// and loads the text again every iteration. Both work through the global loaded_script, and after
// their loops destroy it and set it to null, so the next benchmark does not start with a dead
// pointer.
constexpr const char* scan_script = R"(
/* Looks around in sixteen directions for the highest ground and turns to it. */
function(look){
    vector_angle = facing + angle;
    dx = vector_x >> 2;
    dy = vector_y >> 2;
    test_x = location_x + dx;
    test_x = test_x & 16383;
    test_y = location_y + dy;
    test_y = test_y & 16383;
    height = test_z;
}
function(being){
    best = 0;
    best_angle = 0;
    angle = 0;
    noise = 0;
    while (angle < 256) {
        run(look);
        if (height > best) {
            best = height;
            best_angle = angle;
        }
        noise = noise ^ random;
        angle = angle + 16;
    }
    if (location_z < water_level) {
        speed = 20;
    }
    if (location_z >= water_level) {
        speed = 8;
    }
    wobble = noise & 7;
    facing = best_angle + wobble;
    energy = energy - 1;
    speak = noise;
}
)";

constexpr std::uint32_t bench_beings = 32;

void make_world() {
    // The benchmark function can be entered several times while the library settles its iteration
    // count, so an arena that already exists is kept.
    if (!sim_arena() && !arena_make(arena_land_offset)) return;
    sim_group& group = sim_group_get();
    // Slopes wrap at 256: cell 257 (column 1, row 1) gets 3 + 5 = 8, and the last cell gets 2040 &
    // 255 = 248.
    for (std::uint32_t i = 0; i < 65536; ++i)
        group.land->topography[i] = static_cast<std::uint8_t>(((i & 255) * 3 + (i >> 8) * 5) & 255);
    weather_init(group);
    group.number_beings = bench_beings;
    for (std::uint32_t i = 0; i < bench_beings; ++i) {
        being& b = group.beings[i];
        // The mask keeps positions in 0..16383. In y, being 16 stands at 16336, and being 17 wraps
        // from 17357 to 973.
        b.location_x = static_cast<std::uint16_t>((i * 509) & 16383);
        b.location_y = static_cast<std::uint16_t>((i * 1021) & 16383);
        b.energy = 3000;
        // Each being gets its own seed and its own brain index, so no two share a random sequence.
        b.seed = random_seed{{static_cast<std::uint16_t>(i + 1), 0x2468}};
        b.brain = static_cast<brain_ref>(i);
    }
}

void BM_script_run_being(benchmark::State& state) {
    make_world();
    if (!sim_arena()) {
        state.SkipWithError("no arena");
        return;
    }
    std::vector<std::uint8_t> source(scan_script, scan_script + std::strlen(scan_script));
    if (script_load(source.data(), static_cast<std::uint32_t>(source.size())) < 0) {
        state.SkipWithError("script did not compile");
        return;
    }
    sim_group& group = sim_group_get();
    std::uint32_t index = 0;
    for (auto _ : state) {
        if (script_run_being(loaded_script, group.beings, static_cast<std::int32_t>(index)) < 0) {
            state.SkipWithError("run failed");
            break;
        }
        group.beings[index].energy = 3000;
        index = (index + 1) % bench_beings;
    }
    state.SetItemsProcessed(state.iterations());
    script_unload();
}
BENCHMARK(BM_script_run_being);

void BM_script_compile(benchmark::State& state) {
    std::vector<std::uint8_t> source(scan_script, scan_script + std::strlen(scan_script));
    for (auto _ : state) {
        std::vector<std::uint8_t> text = source;
        if (script_load(text.data(), static_cast<std::uint32_t>(text.size())) < 0) {
            state.SkipWithError("script did not compile");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    script_unload();
}
BENCHMARK(BM_script_compile);

}  // namespace
