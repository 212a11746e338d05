// Setting up a world in the arena: the first start (make the arena), a new
// world in the existing arena, and the rebuild around a loaded file's records.
#include "sim/sim_init.h"

#include <span>

#include "beings/birth.h"
#include "core/random.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "land/land.h"
#include "land/weather.h"
#include "sim/cycle_overlap.h"

std::uint8_t* sim_init(std::uint8_t mode, std::uint32_t seed, std::uint32_t land_offset,
                       std::uint32_t scratch_offset) noexcept {
    sim_group& group = sim_group_get();
    group.cycle_rate = 0;
    group.rate_count = 0;
    group.clock_ticks = seed;
    group.rate_start = seed;  // so the first rate period closes at once

    if (mode == 2 && !arena_make(land_offset)) return nullptr;
    if (mode == 2) {
        pool_prepare();  // the cycle's worker threads, made once
        run_cycle_prepare();
    }
    std::uint8_t* arena = sim_arena();
    if (!arena) return nullptr;  // a new world or a rebuild needs the arena of a first start

    group.selected_being = 0;
    // Mode 0 keeps what the file gave (land seed, time and date, beings); any
    // other mode makes a new world from the seed.
    const bool new_world = mode != 0;
    random_seed working{{static_cast<std::uint16_t>(seed >> 16), static_cast<std::uint16_t>(seed & 0xFFFFu)}};
    if (new_world) {
        const std::uint16_t r1 = random16(working);
        const std::uint16_t r2 = random16(working);
        const std::uint16_t r3 = random16(working);
        const std::uint16_t r4 = random16(working);
        group.land->genetics[0] = static_cast<std::uint16_t>(((r1 & 0xFFu) << 8) | (r2 & 0xFFu));
        group.land->genetics[1] = static_cast<std::uint16_t>(((r3 & 0xFFu) << 8) | (r4 & 0xFFu));
    }

    land_clear(*group.land, new_world ? 1 : 0);
    land_generate(*group.land, std::span<std::uint8_t, 65536>(arena + scratch_offset, 65536));
    weather_init(group);
    brains_clear(group);

    if (new_world) {
        // The founders continue the same working seed. A draw of 0 asks for
        // a child of slot 0 instead (one chance in 65536 per founder).
        group.number_beings = 0;
        while (group.number_beings < (group.max_beings >> 2)) {
            const std::uint16_t r = random16(working);
            (void)being_birth(group, 0, -std::int32_t{r});
        }
    }

    group.screen_base = arena;
    return arena;
}
