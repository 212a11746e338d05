// The brain: a 32 x 32 x 32 cube of byte cells per slot, stepped each cycle by
// a cellular rule. Every other module reaches brain cells only through the
// accessors below: where a block's bytes lie in the arena is this module's own.
//
// A brain block is 65536 cells: index 0..32767 the current grid (cell
// (x, y, z) at x + 32 y + 1024 z), 32768..65535 the previous grid.
#pragma once

#include <cstdint>
#include <span>

#include "core/sim_group.h"

inline constexpr std::uint32_t brain_grid_cells = 32768;
inline constexpr std::uint32_t brain_wobble_cell = 15855;  // cell (15, 15, 15)

// Cell index (0..65535) of brain block `block`. The block must not be no_brain.
[[nodiscard]] std::uint8_t brain_cell(const sim_group& group, brain_ref block, std::uint32_t index) noexcept;
void brain_cell_set(sim_group& group, brain_ref block, std::uint32_t index, std::uint8_t value) noexcept;

// The whole block in index order, out and in (dumps, hashes, tests).
void brain_block_copy(const sim_group& group, brain_ref block, std::span<std::uint8_t, brain_bytes> out) noexcept;
void brain_block_load(sim_group& group, brain_ref block, std::span<const std::uint8_t, brain_bytes> in) noexcept;

// The cycle step: pokes and steps every being's brain (see the module).
void brain_pass(sim_group& group) noexcept;

// One cellular step of a contiguous 65536-byte block, in place, in index order.
void brain_step(std::span<std::uint8_t, brain_bytes> brain, const std::uint16_t triple[3]) noexcept;

// Process-wide mode, 3 at start; 1 and 2 override the triples.
void set_brain_mode(std::uint8_t mode) noexcept;

[[nodiscard]] std::int32_t brain_hash(const std::uint8_t* bytes, std::uint32_t length) noexcept;

// Six letters separated by spaces (11 characters and a zero) or the empty text.
void brain_signature(const sim_group& group, const being& b, char text[12], std::int32_t flag) noexcept;
