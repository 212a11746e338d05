// The being script's interpreter: one run of a compiled image from its first
// line to the end of its code, within 2048 steps, with a stack of 16 open
// blocks, calls and loops. Every value goes through the host's callbacks.
#pragma once

#include <cstdint>

#include "script/compiler.h"

inline constexpr std::int32_t script_step_limit = 2048;

// Record kinds, told apart by byte 0 of a brace record.
inline constexpr std::uint8_t record_block = 0x00;
inline constexpr std::uint8_t record_call = 0x66;    // 'f'
inline constexpr std::uint8_t record_return = 0x72;  // 'r'

// Prepares a run: clears main_started and the brace stack, reloads the number
// table from the image's number section and sets every variable slot to 0.
// The host may then load variables before script_run. Allocates nothing.
void script_reset(script_state& state) noexcept;

// Executes the image once from offset 2. 0 on success; -1 with the reasons in
// the error list when a line fails, when the run takes 2048 steps, or when the
// main function was never entered. The state must have been reset and given
// its callbacks. Reads nothing outside the image's code section.
[[nodiscard]] std::int32_t script_run(script_state& state) noexcept;

// Executes the line at position (2 up to the end of the code). Returns the
// bytes to advance (> 0), 0 when the runner must act on the top brace entry,
// or -1 on failure. A line whose bytes would run past the end of the code
// fails with "Unknown syntax"; a position outside the code section fails with
// "Line start incorrect".
[[nodiscard]] std::int32_t script_step(script_state& state, std::int32_t position) noexcept;

// Evaluates a value, or value operator value, followed by the byte end, from
// the available bytes at bytes. Returns 3 or 7 (the bytes used, the end byte
// included) with the result in value, or -1.
[[nodiscard]] std::int32_t script_eval_pair(script_state& state, const std::uint8_t* bytes, std::uint32_t available,
                                            std::int32_t& value, std::uint8_t end) noexcept;

// Pushes a copy of the 8 record bytes (zeros for none) with position; -1 with
// "Maximum braces reached" when 16 are open. Pop: -1 with "Too many }" when empty.
[[nodiscard]] std::int32_t brace_push(script_state& state, const std::uint8_t* record, std::int32_t position) noexcept;
[[nodiscard]] std::int32_t brace_pop(script_state& state) noexcept;

// The value of a two-operand operator 0..17 on a and b (wrapping arithmetic,
// comparisons decided on the wrapped difference, x / 0 and x % 0 give 0).
[[nodiscard]] std::int32_t script_operate(std::uint8_t op, std::int32_t a, std::int32_t b) noexcept;
