// The whole state of a running world as one byte image, and back: the group's
// counts and clock, the land with its topography, the weather field, every
// being slot, every brain block, the brain mode, the error list and the
// loaded script. A world read from its image runs on exactly as the world it
// was taken from, on any platform and any number of threads; this is what a
// .tvl file is not (it keeps the stored blocks alone, and the weather and the
// brains start afresh when it is read).
//
// Layout, version 1, every number little-endian:
//   u32 version, u32 max_beings
//   group: u32 number_beings, ratio_female, ratio_male; i32 selected_being;
//          u32 clock_ticks, rate_start, cycle_rate, rate_count; u64 births, deaths
//   land: the 10-byte stored block, then the 65536 topography bytes
//   weather: 32769 x i32
//   slots: max_beings x (the 30-byte stored block, u16 brain, u8 state)
//   brains: max_beings x 65536 bytes, block b's cells in index order
//   u8 brain mode
//   error list: u8 count, then 19 lines of 31 bytes
//   script: u8 1 when one is loaded (0: nothing follows), u32 image length,
//          the image, u8 variable_count, i32 main_name, 256 x i32 numbers,
//          variable_count x i32 variables, i32 brace_depth,
//          16 x (8 record bytes, i32 position), u8 main_started, i32 current_being
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "core/sim_group.h"

inline constexpr std::uint32_t world_state_version = 1;

// Bytes of the image of the world as it stands (the group must hold an arena).
[[nodiscard]] std::size_t world_state_bytes(const sim_group& group) noexcept;

// Writes the image into out, which has exactly world_state_bytes(group) bytes.
// Changes nothing.
void world_state_write(const sim_group& group, std::span<std::uint8_t> out) noexcept;

// Why an image was refused.
enum class world_state_refusal {
    none,
    damaged,         // too short or too long, or a value no running world holds
    other_version,   // written by another version of the layout
    other_arena,     // taken in an arena of another number of slots
    no_memory,       // no room for the loaded script
};

// The text of a refusal, for a message ("" for none).
[[nodiscard]] const char* world_state_refusal_text(world_state_refusal refusal) noexcept;

// Reads an image into the world of group, which must hold an arena (of the
// image's number of slots), and installs its script as the loaded script
// (replacing the one loaded; a script that had failed stays none). The image
// is checked whole before anything is written: on a refusal the world, the
// error list and the loaded script are as they were.
[[nodiscard]] world_state_refusal world_state_read(sim_group& group, std::span<const std::uint8_t> in) noexcept;
