// The lane-interleaved brain kernel: up to 16 independent brains stepped
// together, cell by cell, as the lanes of one vector, while each brain's own
// chain of updates keeps the sequential order of the rule.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/sim_group.h"

// Brains per group. In a group of `width` lanes (1 to 16), cell index i
// (0..65535: the current grid, then the previous grid) of lane l lies at byte
// width * i + l, so the bytes of one cell of every lane form one row.
// Sixteen lanes widened to 16 bits fill one AVX2 register, and a group costs
// what its instructions cost, not what its lanes do: sixteen is the widest
// group at the price of one, and gives a full world ten groups to share out
// over the cores.
inline constexpr std::uint32_t brain_lanes = 16;

// Per-lane constants of the rule new = ((c0 S + (c1 + c2) c - c2 p) >> 10) & 255.
// Only bits 10..17 of the 32-bit sum reach the cell, so the rule is exact in
// 16-bit arithmetic once each constant is split as 4 high + low (low = 0..3):
// the sum is 4 (high terms) + (low terms), with the low terms small enough to
// fit 16 bits, and bits 10..17 of the sum are bits 8..15 of
// (high terms) + floor((low terms) / 4), all taken modulo 2^16.
struct brain_lane_triples {
    std::uint16_t high[3][brain_lanes];  // c0 >> 2, (c1 + c2) >> 2, c2 >> 2
    std::uint16_t low[3][brain_lanes];   // c0 & 3, (c1 + c2) & 3, c2 & 3
};

// Sets lane `lane` (0..15) to the triple (c0, c1, c2).
void brain_lanes_set_triple(brain_lane_triples& triples, std::uint32_t lane, const std::uint16_t triple[3]) noexcept;

// One cellular step of every lane of `group` whose bit is set in `step_mask`
// (bit l for lane l); each stepped lane gets exactly the result of the
// sequential in-place step with its triple. Lanes whose bit is clear, and
// bits at or above `width`, keep every byte. `group` holds width * 65536
// bytes laid out as above; width is 1 to 16. No allocation.
void brain_lanes_step(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                      std::uint32_t step_mask) noexcept;

// The same step by the kernel built for any processor of the target.
// brain_lanes_step runs a faster build when this processor has one (AVX2 on
// x86); the results are the same, which the tests check on both.
void brain_lanes_step_portable(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                               std::uint32_t step_mask) noexcept;

// Where a block of a region of `blocks` brain blocks lies when the region is
// laid out in groups of brain_lanes lanes: block b is lane b % 16 of group
// b / 16, and the last group holds the blocks that remain (blocks % 16 lanes)
// when the count is not a multiple of 16. The region keeps 65536 bytes per block.
struct brain_lane_place {
    std::size_t group_start;  // byte offset of the group in the region
    std::uint32_t width;      // lanes of that group
    std::uint32_t lane;       // the block's lane in it
};

[[nodiscard]] constexpr brain_lane_place brain_lanes_place(std::uint32_t blocks, std::uint32_t block) noexcept {
    const std::uint32_t group = block / brain_lanes;
    const std::uint32_t first = group * brain_lanes;
    const std::uint32_t left = blocks - first;
    return {static_cast<std::size_t>(first) * brain_bytes, left < brain_lanes ? left : brain_lanes, block - first};
}

// Byte offset of cell `index` (0..65535) of `lane` in a group of `width` lanes.
[[nodiscard]] constexpr std::size_t brain_lanes_offset(std::uint32_t width, std::uint32_t lane,
                                                       std::uint32_t index) noexcept {
    return static_cast<std::size_t>(width) * index + lane;
}
