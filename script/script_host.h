// The script host: the one loaded being script, the loader behind
// "Open Script...", and the per-being run the behaviour pass calls.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

struct script_state;

// The loaded script, or none: the beings then run their built-in behaviour.
extern script_state* loaded_script;

// Cleans the bytes in place, compiles them and installs the result as the
// loaded script (replacing the old one). 0, or -1 with the reasons listed.
[[nodiscard]] std::int32_t script_load(std::uint8_t* bytes, std::uint32_t length) noexcept;

// Runs the script for the being in slot index of beings; 0 also when script is none.
[[nodiscard]] std::int32_t script_run_being(script_state* script, being* beings, std::int32_t index) noexcept;

// Releases a compiled script; none is accepted.
void script_destroy(script_state* state) noexcept;
