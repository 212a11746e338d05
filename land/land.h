// Land generation: the island's 256 x 256 height map, generated bit for bit
// from the land's two genetics words (seven passes of raised and lowered
// patches, each followed by four 3 x 3 box smoothings on the torus).
#pragma once

#include <cstdint>
#include <span>

#include "core/sim_group.h"

// Sets all 65536 topography bytes to 128; a nonzero mode also zeroes time and date.
void land_clear(land_state& land, std::uint8_t mode) noexcept;

// Generates the topography from genetics, using work (65536 bytes) as the
// smoothing buffer. Expects every topography byte at 128 (land_clear).
// Draws 5461 numbers from a seed made of genetics; changes only the
// topography and the work area (which ends up holding a discarded
// intermediate map).
void land_generate(land_state& land, std::span<std::uint8_t, 65536> work) noexcept;

// One smoothing sweep: every cell of to becomes the sum of the 3 x 3 cells
// around the same cell of from, both axes wrapping modulo 256, divided by 9
// (remainder dropped). from and to must not overlap.
void land_smooth(std::span<const std::uint8_t, 65536> from, std::span<std::uint8_t, 65536> to) noexcept;
