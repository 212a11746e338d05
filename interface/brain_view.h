// The brain view: the selected being's brain as a turning cloud of the cells
// that have just changed, and the rate line of being-cycles per second.
#pragma once

#include <array>
#include <cstdint>

#include "core/sim_group.h"

// Characters of the rate line: five leading digits or spaces, the tens digit,
// ".", the units digit, " BCPS", six spaces.
inline constexpr std::size_t rate_line_chars = 19;

// Writes the rate line for cycle_rate r (being-cycles in about ten seconds,
// so r / 10 per second, one decimal) and its terminating zero into text.
void rate_line(std::uint32_t r, std::array<char, rate_line_chars + 1>& text) noexcept;

// Draws the rate line at (400, 495) and the cube of changed cells, then turns
// the cube by 2; draws nothing and keeps the spin when no being is selected,
// the about screen is up, an error line is shown or the being has no brain.
// A cell is drawn when the top three bits of its current and previous values
// differ: a dot, or a five-pixel cross in the nearer half of the cube.
void draw_brain(sim_group& group) noexcept;
