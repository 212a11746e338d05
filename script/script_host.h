// The script host: the one loaded being script, the loader behind
// "Open Script...", the per-being run the behaviour pass calls, and the two
// callbacks that bind the script's built-in names to the simulation.
#pragma once

#include <cstdint>

#include "beings/behaviour.h"
#include "core/sim_group.h"

struct script_state;

// The loaded script, or none: the beings then run their built-in behaviour.
extern script_state* loaded_script;

// Cleans the bytes in place, compiles them against the beings' names (218
// variable slots, main function "being") and installs the result as the
// loaded script, releasing the old one. A script that does not compile leaves
// none loaded. 0, or -1 with the compiler's reason in the error list. The
// bytes stay the caller's; nothing refers to them afterwards.
[[nodiscard]] std::int32_t script_load(std::uint8_t* bytes, std::uint32_t length) noexcept;

// Binds a compiled state to the beings: the name table, the read and write
// callbacks and the limits of the beings' names, as the loader does (a state
// made again from a saved world's image needs the same).
void script_bind(script_state& state) noexcept;

// Runs the script for the being in slot index of beings (the group's array;
// index below number_beings): loads facing, speed, energy and speaking into
// the script's variables, runs it, and on success writes them back (facing
// modulo 256, speed 0..39, energy 0..3840, speaking 0..65535). 0 also when
// script is none. On -1 the being's fields are untouched; the caller then
// unloads the script. Allocates nothing.
[[nodiscard]] std::int32_t script_run_being(script_state* script, being* beings, std::int32_t index) noexcept;

// Releases a compiled script; none is accepted.
void script_destroy(script_state* state) noexcept;

// Releases the loaded script, if any, and leaves none loaded.
void script_unload() noexcept;

// The loaded script as the behaviour pass's program: each turn runs it for
// one being, and the first that fails unloads it (its reasons stay in the
// error list). No program when none is loaded.
[[nodiscard]] behaviour_program script_behaviour() noexcept;

// The read callback: a number token gives its number; a name token the input,
// constant or variable it names, computed from the simulation now. -1 without
// a line for keywords and other tokens, with a line for a range check failed.
[[nodiscard]] std::int32_t script_read_value(script_state& state, const std::uint8_t* token, std::int32_t& value) noexcept;

// The write callback: brain_value sets the current being's brain cell (0..255
// at brain_x, brain_y, brain_z, each 0..31); names 38 and above store in their
// slot; any other name is refused with -1 and no line.
[[nodiscard]] std::int32_t script_write_variable(script_state& state, std::int32_t name, std::int32_t value) noexcept;
