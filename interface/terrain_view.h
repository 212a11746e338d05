// The terrain view: the land around the selected being, its facing up the
// screen, drawn column by column into the terrain buffer, with the map
// view's marks carried into the picture in their own colours.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

// Rewrites every pixel of the terrain buffer: all 0 with no being selected,
// otherwise the oblique view around the selected being. Reads the map buffer
// as the map view left it in this frame, so it runs right after draw_map.
void draw_terrain(sim_group& group) noexcept;

// The eye height: the selected being's own cell height, raised to 128 when
// it is water, so the being stands on row 256 whenever it is on land.
[[nodiscard]] std::int32_t terrain_eye_height(const sim_group& group, const being& b) noexcept;
