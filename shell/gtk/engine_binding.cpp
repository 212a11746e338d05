// Binds the shell's engine table to the interface, the simulation file, the
// script host and the arena: the one place the desktop shell calls the engine.
#include "shell/gtk/engine_binding.h"

#include "core/memory.h"
#include "core/sim_cycle.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "interface/control.h"
#include "interface/frame.h"
#include "interface/interface_state.h"
#include "interface/map_view.h"
#include "interface/meters.h"
#include "interface/terrain_view.h"
#include "script/script_host.h"

namespace {

std::int32_t read_simulation(std::uint8_t* bytes, std::uint32_t length) {
    return sim_file_read(sim_group_get(), bytes, length);
}

std::uint8_t* write_simulation(std::uint32_t& length) { return sim_file_write(sim_group_get(), length); }

bool brain_shown = true;

void brain_visible(bool shown) { brain_shown = shown; }

// One frame. With the brain view hidden it is the interface's frame without
// its last step: the same clock, cycle and views in the same order, but no
// cube and no rate line over the terrain picture.
void frame(std::uint8_t weather_flag, std::uint8_t paused, std::uint32_t time_value) {
    if (brain_shown) {
        interface_frame(weather_flag, paused, time_value);
        return;
    }
    if (!sim_arena()) return;
    sim_group& group = sim_group_get();
    group.clock_ticks = time_value;
    if (paused != 1) sim_cycle(group);
    if (interface_state_get().about_shown) return;
    draw_map(group);
    draw_terrain(group);
    if (weather_flag == 1) draw_weather_overlay(group);
    draw_meters(group);
    draw_errors(group);
}

// The end of the program: the arena, then the loaded script.
void shutdown() {
    arena_release();
    if (loaded_script) {
        script_destroy(loaded_script);
        loaded_script = nullptr;
    }
}

const shell_engine binding{
    interface_init, frame,           control_drag,     control_key,     about_screen, brain_visible,
    read_simulation, script_load,    write_simulation, engine_release,  shutdown,
};

}  // namespace

const shell_engine& engine_binding() noexcept { return binding; }
