// The script host: the loaded script and the beings' name table. (The loader
// and the per-being run are completed once the beings' helpers exist.)
#include "script/script_host.h"

#include "script/compiler.h"
#include "script/names.h"

script_state* loaded_script = nullptr;

script_name_table script_names = beings_name_table();

std::int32_t script_run_being(script_state* script, being*, std::int32_t) noexcept {
    if (!script) return 0;
    return 0;
}
