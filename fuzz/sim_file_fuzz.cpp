// Fuzz target: any bytes as a simulation file. A refused file leaves the world
// exactly as it was; an accepted one is rebuilt, run a few cycles, written,
// and the written file must be accepted again and give back the same blocks.
#include <cstdint>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include "core/error_list.h"
#include "core/memory.h"
#include "files/sim_file.h"
#include "fuzz/fuzz_world.h"
#include "sim/sim_cycle.h"

namespace {

const fuzz_world& base_world() {
    static const fuzz_world world = [] {
        fuzz_world_make(0x51F3u, 6, false);
        return fuzz_world_save();
    }();
    return world;
}

// What the rebuild after a read (sim_init mode 0) writes: the land
// generation's scratch area, the topography, the weather and the group's
// fields; the brains it clears are the region's first lane group (no other
// block is ever used, see fuzz_world.h).
struct rebuilt_world {
    std::vector<std::uint8_t> scratch;
    std::vector<std::uint8_t> topography;
    std::vector<std::int32_t> weather;
    sim_group group{};
};

rebuilt_world rebuilt_now() {
    const sim_group& g = sim_group_get();
    rebuilt_world r;
    const std::uint8_t* scratch = g.screen_base + arena_scratch_offset;
    r.scratch.assign(scratch, scratch + 65536);
    r.topography.assign(g.land->topography, g.land->topography + sizeof g.land->topography);
    r.weather.assign(g.weather, g.weather + weather_integers);
    r.group = g;
    return r;
}

// The group's fields the rebuild sets; the rest it leaves as the read left them.
bool same_fields(const sim_group& a, const sim_group& b) {
    return a.cycle_rate == b.cycle_rate && a.rate_count == b.rate_count && a.clock_ticks == b.clock_ticks &&
           a.rate_start == b.rate_start && a.selected_being == b.selected_being && a.screen_base == b.screen_base;
}

bool same_world(const rebuilt_world& a, const rebuilt_world& b) {
    return a.scratch == b.scratch && a.topography == b.topography && a.weather == b.weather &&
           same_fields(a.group, b.group);
}

// Every input starts from the same restored world and the file keeps only its
// clock, its land seed and its beings, none of which the rebuild reads but
// the land seed: so the rebuild gives the same bytes for the same seed, and
// is made once per seed and replayed after. Making an island and settling
// its weather costs a hundred times what the reading fuzzed does. One replay
// in 64 is checked against a real rebuild, so the copy cannot drift from it.
void rebuild() {
    static std::map<std::pair<std::uint16_t, std::uint16_t>, rebuilt_world> made;
    static std::uint32_t replays = 0;
    sim_group& g = sim_group_get();
    const auto seed = std::make_pair(g.land->genetics[0], g.land->genetics[1]);
    const std::uint32_t beings = g.number_beings;  // the file's, which the rebuild keeps
    const auto found = made.find(seed);
    if (found == made.end() || ++replays % 64 == 0) {
        FUZZ_CHECK(sim_init(0, 0, arena_land_offset, arena_scratch_offset) != nullptr);
        FUZZ_CHECK(g.number_beings == beings);
        if (found != made.end()) FUZZ_CHECK(same_world(found->second, rebuilt_now()));
        else if (made.size() < 256) made.emplace(seed, rebuilt_now());
        return;
    }
    const rebuilt_world& r = found->second;
    std::memcpy(g.screen_base + arena_scratch_offset, r.scratch.data(), r.scratch.size());
    std::memcpy(g.land->topography, r.topography.data(), r.topography.size());
    std::memcpy(g.weather, r.weather.data(), r.weather.size() * sizeof(std::int32_t));
    std::memset(g.brain_region, 0, fuzz_brain_bytes);
    g.cycle_rate = r.group.cycle_rate;
    g.rate_count = r.group.rate_count;
    g.clock_ticks = r.group.clock_ticks;
    g.rate_start = r.group.rate_start;
    g.selected_being = r.group.selected_being;
    g.screen_base = r.group.screen_base;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 1 << 20) return 0;
    fuzz_world_restore(base_world());
    sim_group& g = sim_group_get();

    const std::vector<std::uint8_t> before = fuzz_world_blocks();
    std::vector<std::uint8_t> bytes(data, data + size);
    const std::int32_t read = sim_file_read(g, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    if (read != 0) {
        FUZZ_CHECK(read == -1);
        FUZZ_CHECK(fuzz_world_blocks() == before);
        // Every refusal says why.
        FUZZ_CHECK(error_list_get().error_count > 0);
        return 0;
    }
    FUZZ_CHECK(g.number_beings < g.max_beings);
    rebuild();
    for (int cycle = 0; cycle < 2; ++cycle) sim_cycle(g);

    const std::vector<std::uint8_t> ran = fuzz_world_blocks();
    std::uint32_t length = 0;
    std::uint8_t* file = sim_file_write(g, length);
    FUZZ_CHECK(file != nullptr);
    std::vector<std::uint8_t> written(file, file + length);
    engine_release(file);
    error_add(nullptr);
    FUZZ_CHECK(sim_file_read(g, written.data(), length) == 0);
    // A file the writer made is whole: reading it warns of nothing.
    FUZZ_CHECK(error_list_get().error_count == 0);
    FUZZ_CHECK(fuzz_world_blocks() == ran);
    return 0;
}
