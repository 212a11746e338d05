// A small world shared by the fuzz targets: made once per process, then
// restored from a copy before every input, so that each input starts from the
// same state whatever the inputs before it did.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/brain_lanes.h"
#include "core/error_list.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "fuzz/fuzz_check.h"
#include "land/weather.h"
#include "sim/sim_init.h"

// Only the slots below brain_lanes own a brain block, so the brain pass, the
// scripts and the births can only ever touch blocks 0 .. brain_lanes - 1: the
// brain region's first lane group, whose bytes lie together at its start
// (beings/brain_lanes.h). A restore copies that group, not the whole region.
inline constexpr std::size_t fuzz_brain_bytes = std::size_t{brain_lanes} * brain_bytes;

struct fuzz_world {
    sim_group group{};                        // every field: counts, selection, clocks, rates
    std::vector<std::uint8_t> land;           // the land record with its topography
    std::vector<std::int32_t> weather;
    std::vector<being> beings;                // every slot
    std::vector<std::uint8_t> brains;         // the region's first lane group
};

// Makes the arena and a world from seed, keeps at most `beings` founders and
// sets the clock to noon, so every being is awake. With still_brains the
// beings get the brain constants that the brain pass skips, so a target that
// is not about brains does not spend its time stepping them.
inline void fuzz_world_make(std::uint32_t seed, std::uint32_t beings, bool still_brains) {
    // One thread: a fuzz run is many tiny worlds, and its crashes must replay alone.
    sim_threads_set(1);
    FUZZ_CHECK(sim_init(2, seed, arena_land_offset, arena_scratch_offset) != nullptr);
    sim_group& g = sim_group_get();
    FUZZ_CHECK(beings <= brain_lanes && g.max_beings > brain_lanes);
    if (g.number_beings > beings) g.number_beings = beings;
    for (std::uint32_t i = brain_lanes; i < g.max_beings; ++i) g.beings[i].brain = no_brain;
    g.land->time = 720;
    if (still_brains) {
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            const std::uint16_t skip[6] = {0, 1024, 0, 0, 1024, 0};
            std::memcpy(g.beings[i].brain_constants, skip, sizeof skip);
        }
    }
    error_add(nullptr);
}

inline fuzz_world fuzz_world_save() {
    const sim_group& g = sim_group_get();
    fuzz_world w;
    w.group = g;
    const auto* land = reinterpret_cast<const std::uint8_t*>(g.land);
    w.land.assign(land, land + sizeof(land_state));
    w.weather.assign(g.weather, g.weather + weather_integers);
    w.beings.assign(g.beings, g.beings + g.max_beings);
    w.brains.assign(g.brain_region, g.brain_region + fuzz_brain_bytes);
    return w;
}

// Everything an input can change, back as it was saved; the error list cleared.
// A few hundred kilobytes of copies: no generation, no per-cell loops.
inline void fuzz_world_restore(const fuzz_world& w) {
    sim_group& g = sim_group_get();
    g = w.group;
    std::memcpy(g.land, w.land.data(), w.land.size());
    std::memcpy(g.weather, w.weather.data(), w.weather.size() * sizeof(std::int32_t));
    std::memcpy(g.beings, w.beings.data(), w.beings.size() * sizeof(being));
    std::memcpy(g.brain_region, w.brains.data(), w.brains.size());
    error_add(nullptr);
}

// The stored blocks of the land and of every living being, for comparisons.
inline std::vector<std::uint8_t> fuzz_world_blocks() {
    const sim_group& g = sim_group_get();
    std::vector<std::uint8_t> out(land_block_bytes + std::size_t{g.number_beings} * being_block_bytes + 4);
    land_block_write(*g.land, std::span<std::uint8_t, land_block_bytes>(out.data(), land_block_bytes));
    for (std::uint32_t i = 0; i < g.number_beings; ++i)
        being_block_write(g.beings[i], std::span<std::uint8_t, being_block_bytes>(
                                           out.data() + land_block_bytes + std::size_t{i} * being_block_bytes, being_block_bytes));
    std::memcpy(out.data() + out.size() - 4, &g.number_beings, 4);
    return out;
}
