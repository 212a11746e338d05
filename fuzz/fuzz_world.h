// A small world shared by the fuzz targets: made once, then saved and restored
// around every input so that each input starts from the same state.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "beings/brain.h"
#include "core/error_list.h"
#include "core/sim_group.h"
#include "core/sim_init.h"
#include "core/worker_pool.h"
#include "fuzz/fuzz_check.h"
#include "land/weather.h"

struct fuzz_world {
    std::array<std::uint8_t, land_block_bytes> land{};
    std::vector<being> beings;
    std::vector<std::int32_t> weather;
    std::vector<std::uint8_t> brains;  // blocks of the living beings, in slot order
    std::uint32_t number_beings = 0;
    std::int32_t selected_being = 0;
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
    if (g.number_beings > beings) g.number_beings = beings;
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
    land_block_write(*g.land, w.land);
    w.beings.assign(g.beings, g.beings + g.max_beings);
    w.weather.assign(g.weather, g.weather + weather_integers);
    w.brains.resize(std::size_t{g.number_beings} * brain_bytes);
    for (std::uint32_t i = 0; i < g.number_beings; ++i)
        if (g.beings[i].brain != no_brain)
            brain_block_copy(g, g.beings[i].brain, std::span<std::uint8_t, brain_bytes>(&w.brains[std::size_t{i} * brain_bytes], brain_bytes));
    w.number_beings = g.number_beings;
    w.selected_being = g.selected_being;
    return w;
}

inline void fuzz_world_restore(const fuzz_world& w) {
    sim_group& g = sim_group_get();
    land_block_read(*g.land, w.land);
    std::memcpy(g.beings, w.beings.data(), w.beings.size() * sizeof(being));
    std::memcpy(g.weather, w.weather.data(), w.weather.size() * sizeof(std::int32_t));
    for (std::uint32_t i = 0; i < w.number_beings; ++i)
        if (g.beings[i].brain != no_brain)
            brain_block_load(g, g.beings[i].brain,
                             std::span<const std::uint8_t, brain_bytes>(&w.brains[std::size_t{i} * brain_bytes], brain_bytes));
    g.number_beings = w.number_beings;
    g.selected_being = w.selected_being;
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
