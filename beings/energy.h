// Energy, movement and removal: every being moves along its facing and pays
// for the effort, ages once a day, is counted into the sex ratio, and the
// dead are closed out of the being array.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

inline constexpr const char* no_apes_line = "No Apes remain start new run";

// For each being in slot order: an awake one moves (speed x facing >> 9 on
// each axis, a coordinate past an edge snapping to the opposite edge) and pays
// for slope, speed and water; an asleep one stops and pays 1. At time 0 a
// being aged 30 years or more may lose 2560 (one draw of its seed). Energy is
// clamped at 0; the living are counted into ratio_female and ratio_male.
void energy_and_movement(sim_group& group) noexcept;

// The reduced ratio of living females to males written by energy_and_movement:
// (1, 1) when equal, (0, 1) with no female, (1, 0) with no male, else the
// larger count divided by the smaller against 1.
void sex_ratio_set(sim_group& group, std::uint32_t females, std::uint32_t males) noexcept;

// Closes up the array over every being with energy 0, keeping order. The
// selection follows its being, or passes to slot 0 when it died; when the
// last being dies while one is selected, selected_being becomes -1 and the
// line "No Apes remain start new run" is added to the error list. A survivor
// moving from slot j to slot k exchanges brain references with slot k, so
// every slot keeps exactly one brain block.
void remove_dead_beings(sim_group& group) noexcept;
