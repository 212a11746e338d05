// Binds the shell's engine table to the interface, the simulation file, the
// script host and the arena: the one place the desktop programs call the engine.
#include "shell/common/engine_binding.h"

#include "core/error_list.h"
#include "core/memory.h"
#include "core/worker_pool.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "interface/control.h"
#include "interface/frame.h"
#include "interface/interface_state.h"
#include "script/script_host.h"
#include "stats/stats_history.h"
#include "stats/world_stats.h"

namespace {

std::int32_t read_simulation(std::uint8_t* bytes, std::uint32_t length) {
    return sim_file_read(sim_group_get(), bytes, length);
}

std::uint8_t* write_simulation(std::uint32_t& length) { return sim_file_write(sim_group_get(), length); }

// "Hide Brain": frames leave out the brain view and its rate line.
void brain_visible(bool shown) { interface_state_get().brain_shown = shown ? 1 : 0; }

// The end of the program: the arena, then the loaded script.
void shutdown() {
    arena_release();
    script_unload();
}

// The lines as the terrain view shows them: a full list's overflow line after its eighteen.
std::int32_t error_count() {
    const error_list& errors = error_list_get();
    return errors.error_count == error_slots ? error_slots + 1 : errors.error_count;
}

const char* error_line(std::int32_t index) {
    if (index < 0 || index >= error_count()) return nullptr;
    return error_list_get().error_lines[index];
}

// The population statistics of the world on show, for the population window:
// the counter between rows and the latest rows (about 400 KiB, so static).
stats_counter population_counter;
stats_history population_rows;

void statistics_start() {
    const sim_group& group = sim_group_get();
    stats_start(population_counter, group);
    stats_history_clear(population_rows);
    stats_history_add(population_rows, stats_take(population_counter, group, 0));
}

void statistics_take(std::uint64_t cycle) {
    stats_history_add(population_rows, stats_take(population_counter, sim_group_get(), cycle));
}

void clear_errors() { (void)error_add(nullptr); }

bool script_loaded() { return loaded_script != nullptr; }

const shell_engine binding{
    .init = interface_init, .frame = interface_frame, .drag = control_drag, .key = control_key, .about = about_screen,
    .brain_visible = brain_visible, .read_simulation = read_simulation, .load_script = script_load,
    .write_simulation = write_simulation, .release = engine_release, .shutdown = shutdown, .threads = sim_threads_set,
    .statistics_start = statistics_start, .statistics_take = statistics_take, .error_count = error_count,
    .error_line = error_line, .clear_errors = clear_errors, .script_loaded = script_loaded, .drop_script = script_unload,
};

}  // namespace

const shell_engine& engine_binding() noexcept { return binding; }

const stats_history& population_history() noexcept { return population_rows; }
