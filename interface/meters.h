// The meters drawn over the terrain picture (clock, calendar dials, weather
// picture; for the selected being compass, speed, energy, genes and sex
// sign) and the weather overlay dotted onto the map.
#pragma once

#include "core/sim_group.h"

// Draws every meter in ink into the terrain buffer at its fixed place. With
// no being selected only the clock, its dials and the weather picture for
// world (0, 0) are drawn.
void draw_meters(sim_group& group) noexcept;

// Dots the map buffer in overlay_colour: one dot at the lower right of a
// weather cell's 2 x 2 square where its pressure is above 32768 (cloud), a
// second at the upper left where it is above 98304 (rain).
void draw_weather_overlay(sim_group& group) noexcept;
