// Binds the shell's engine table to the interface, the simulation file, the
// script host and the arena: the one place the desktop programs call the engine.
#include "shell/common/engine_binding.h"

#include "core/memory.h"
#include "core/sim_group.h"
#include "files/sim_file.h"
#include "interface/control.h"
#include "interface/frame.h"
#include "interface/interface_state.h"
#include "script/script_host.h"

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
    if (loaded_script) {
        script_destroy(loaded_script);
        loaded_script = nullptr;
    }
}

const shell_engine binding{
    interface_init,  interface_frame, control_drag,     control_key,    about_screen, brain_visible,
    read_simulation, script_load,     write_simulation, engine_release, shutdown,
};

}  // namespace

const shell_engine& engine_binding() noexcept { return binding; }
