// Control input: mouse zones of the terrain window, the held button, arrow
// keys and the selection commands, and the moves they make on a being.
#pragma once

#include <cstdint>

#include "core/sim_group.h"

// Window numbers as the shell passes them: 0 the terrain window, 1 the map
// window, -1 any other.
inline constexpr std::int32_t terrain_window = 0;
inline constexpr std::int32_t map_window = 1;

// Key codes: the arrows, and with Ctrl held the same plus 2048.
inline constexpr std::int32_t key_left = 28;
inline constexpr std::int32_t key_right = 29;
inline constexpr std::int32_t key_up = 30;
inline constexpr std::int32_t key_down = 31;
inline constexpr std::int32_t key_ctrl = 2048;
inline constexpr std::int32_t key_next_being = key_ctrl + key_up;        // 2078, "&Next Ape"
inline constexpr std::int32_t key_previous_being = key_ctrl + key_down;  // 2079, "P&revious Ape"

// Zone of terrain-window pixel (x, y): without Ctrl the four quarters cut by
// the diagonals, 1 bottom (walk back), 2 top (walk on), 3 left (turn left),
// 4 right (turn right); with Ctrl 6 (tilt up) and 5 (tilt down) in the upper
// middle, 0 elsewhere. Any x, y is classified, inside the window or not.
[[nodiscard]] std::int32_t control_zone(std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept;

// The held left button, once per frame before the frame driver, at the last
// pointer position (window pixels). A terrain press first dismisses the about
// screen; otherwise it steers the selected being or tilts the brain view. A
// map press picks the nearest being within a squared cell distance of 30, or
// with Ctrl carries the selected being to the pointer.
void control_drag(std::int32_t window, std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept;

// One key press or selection command on the selected being: arrows steer it
// (terrain) or shift it 100 world units (map); 2076/2077 turn it; 2078/2079
// step the selection forwards and backwards round the living beings.
void control_key(std::int32_t window, std::int32_t code) noexcept;

// Changes one being: mode 0 turns it (facing - amount), 1 walks amount/32 of
// up to 52 world units along its facing, any other mode shifts it 100 units
// (amount 0 +y, 1 -y, 2 +x, 3 -x). A walked or shifted coordinate beyond the
// island's edge snaps to the opposite edge.
void being_move(being& b, std::int32_t amount, std::uint8_t mode) noexcept;
