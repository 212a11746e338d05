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

// Cell index (0..65535, taken modulo 65536) of brain block `block`. The block
// must be one of the arena's, not no_brain.
[[nodiscard]] std::uint8_t brain_cell(const sim_group& group, brain_ref block, std::uint32_t index) noexcept;
void brain_cell_set(sim_group& group, brain_ref block, std::uint32_t index, std::uint8_t value) noexcept;

// The whole block in index order, out and in (dumps, hashes, tests).
void brain_block_copy(const sim_group& group, brain_ref block, std::span<std::uint8_t, brain_bytes> out) noexcept;
void brain_block_load(sim_group& group, brain_ref block, std::span<const std::uint8_t, brain_bytes> in) noexcept;

// For each cell of the current grid, in index order, 1 when its top three
// bits differ from the previous grid's cell and 0 when not (the cells the
// brain view shows), in one pass over the block. No block: all 0.
void brain_block_changes(const sim_group& group, brain_ref block,
                         std::span<std::uint8_t, brain_grid_cells> out) noexcept;

// The cycle step, for each being in slot order: choose its triple (awake or
// asleep, then the mode); skip it when the triple is (0, 1024, 0); otherwise
// draw the poke position from its seed (also without a brain) and, with a
// brain, draw the poked value, poke the current grid and step the block.
// The blocks are stepped 16 at a time by the lane kernel, a group of them
// per job of the worker pool (core/worker_pool.h), only the groups with a
// block to step: the result is the same on any number of threads. One pass
// at a time: its tables are kept from one cycle to the next.
void brain_pass(sim_group& group) noexcept;

// One cellular step of a contiguous 65536-byte block (current grid, then
// previous grid), in place, in index order, with the triple (c0, c1, c2):
// cur[i] = (c0 S + (c1 + c2) c - c2 p) >> 10 mod 256, S the sum of the six
// ring neighbours i +- 1, i +- 32, i +- 1024 (mod 32768) as they stand, c the
// cell, p its previous value; prev[i] receives c.
void brain_step(std::span<std::uint8_t, brain_bytes> brain, const std::uint16_t triple[3]) noexcept;

// Process-wide mode, 3 at start; 1 and 2 override the triples, every other
// value leaves them alone.
void set_brain_mode(std::uint8_t mode) noexcept;
[[nodiscard]] std::uint8_t brain_mode() noexcept;

// The triple the brain pass uses for the being in slot index now: the awake
// triple when awake_level is not 0, else the asleep one, then the mode's
// override (mode 1: 0, 500, c2 5 >> 3; mode 2: c0 9 >> 3, 82, 0).
void brain_triple(const sim_group& group, std::uint32_t index, std::uint16_t triple[3]) noexcept;

// Signed 32-bit hash of a byte area (4095 for the single byte 1, -1 for 2).
[[nodiscard]] std::int32_t brain_hash(const std::uint8_t* bytes, std::uint32_t length) noexcept;

// The text of a hash: empty for 0, else six letters of "2346789CEFKLNPTUVY"
// separated by spaces, the base-18 digits of the hash read as an unsigned
// 32-bit number, least significant first (11 characters and a zero).
void brain_signature_of_hash(std::int32_t hash, char text[12]) noexcept;

// The signature of the being's whole brain block; empty when flag is -1 or the
// being has no brain.
void brain_signature(const sim_group& group, const being& b, char text[12], std::int32_t flag) noexcept;
