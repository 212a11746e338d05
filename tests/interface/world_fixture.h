// A shared test world: the arena made once for the test program, and helpers
// to lay out beings and land by hand without running the simulation.
#pragma once

#include <cstring>

#include "core/sim_group.h"
#include "interface/interface_state.h"
#include "interface/palette.h"

// Makes the arena the first time, then hands back the group with no beings,
// flat land of the given height, every slot owning its own brain block, the
// selection at -1, the interface state at
// its start values and both buffers zeroed.
inline sim_group& fresh_world(std::uint8_t height = 128) {
    if (!sim_arena()) {
        if (!arena_make(arena_land_offset)) return sim_group_get();
    }
    sim_group& g = sim_group_get();
    g.screen_base = sim_arena();
    std::memset(g.screen_base, 0, terrain_buffer_bytes + map_buffer_bytes);
    std::memset(g.land->topography, height, sizeof g.land->topography);
    g.land->time = 0;
    g.land->date[0] = 0;
    g.land->date[1] = 0;
    std::memset(g.weather, 0, weather_integers * sizeof(std::int32_t));
    for (std::uint32_t i = 0; i < g.max_beings; ++i) {
        being& b = g.beings[i];
        std::memset(&b, 0, sizeof b);
        b.brain = static_cast<brain_ref>(i);  // slot i owns block i, as the arena was made
    }
    g.number_beings = 0;
    g.selected_being = -1;
    g.clock_ticks = 0;
    g.cycle_rate = 0;
    interface_state_get() = interface_state{0, brain_tilt_start, 0, 1};
    return g;
}

// Adds a being at world (x, y) with the facing; returns its slot.
inline std::uint32_t add_being(sim_group& g, std::uint16_t x, std::uint16_t y, std::uint8_t facing = 0) {
    being& b = g.beings[g.number_beings];
    b.location_x = x;
    b.location_y = y;
    b.facing = facing;
    return g.number_beings++;
}
