// The behaviour pass: every awake being runs the loaded script or its built-in
// behaviour; the awake test and the line-of-sight test serve other modules too.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

// A program that takes the place of the built-in behaviour (the loaded
// being script, script/script_host.h): turn(context, group, index) runs it
// for the awake being in slot index and returns 0, or -1 when it failed,
// having dropped itself. No turn: the built-in behaviour.
struct behaviour_program {
    std::int32_t (*turn)(void* context, sim_group& group, std::uint32_t index) noexcept = nullptr;
    void* context = nullptr;
};

// For each slot while i < number_beings (read again at every step, so a child
// born in the pass gets its turn): a sleeper's state becomes 0; an awake being
// runs the program, or the built-in behaviour without one. After the first
// turn that fails, this being and every later one run the built-in
// behaviour. Without a program the partner searches over the beings present
// at the start run first, on the worker pool (core/worker_pool.h), with the
// same results as on one thread; the turns stay in slot order. One pass at a
// time: the searches are kept in one fixed table.
void behaviour_pass(sim_group& group, behaviour_program program = {}) noexcept;

// 0 asleep, 1 awake at night (hungry or still moving), 2 fully awake: by day
// (minutes 352..1183) and in water always 2; at night 1 below 1280 energy or
// with a speed above 0.
[[nodiscard]] std::int32_t awake_level(const sim_group& group, std::uint32_t index) noexcept;

// The built-in turn of the awake being in slot index: seek the nearest visible
// being of another sex gene (and bear a child when a grown female stands
// within one unit of it), or wander towards higher ground; eat, settle the
// speed towards its target, and drift the facing by the brain's wobble cell.
// Writes facing, speed, energy, speaking and state.
void being_behaviour(sim_group& group, std::uint32_t index) noexcept;

// 1 when the being in slot index can see world (target_x, target_y), else 0:
// not behind it (judged in whole cells), and no ground above the plane from
// its eye (3 above its cell) to 3 above the target's cell. Water counts as
// height 128; cells are read modulo 256.
[[nodiscard]] std::int32_t line_of_sight(const sim_group& group, std::uint32_t index, std::uint16_t target_x,
                                         std::uint16_t target_y) noexcept;

// The facing after trying the angle steps 16, 16, 8, 4, 2, 1 from entry
// first_step on: each step + first, then -, taken only when it scores strictly
// better ((cos >> 5) dx + (sin >> 5) dy). The built-in behaviour starts at 3.
[[nodiscard]] std::uint8_t turn_toward(std::int32_t dx, std::int32_t dy, std::uint8_t facing, std::uint8_t first_step) noexcept;

// value (a byte) >> 1, negated when value is odd: 0, 0, 1, -1, 2, -2, 3, -3 for 0..7.
[[nodiscard]] constexpr std::int32_t wobble(std::uint8_t value) noexcept {
    const std::int32_t half = value >> 1;
    return (value & 1u) ? -half : half;
}
