// The script host. (Only the path without a loaded script exists so far: the
// compiler and interpreter complete it.)
#include "script/script_host.h"

script_state* loaded_script = nullptr;

std::int32_t script_run_being(script_state* script, being*, std::int32_t) noexcept {
    if (!script) return 0;
    return 0;
}

void script_destroy(script_state*) noexcept {}
