// The interface's own state, kept from frame to frame for the life of the
// program: the about screen's flag, whether the brain view is shown, and the
// brain view's two angles.
#pragma once

#include <cstdint>

struct interface_state {
    std::uint8_t about_shown;  // 1 while the about screen is up: frames draw nothing
    std::uint8_t brain_tilt;   // brain view tilt, 256 to the turn; 118 at start
    std::uint8_t brain_spin;   // brain view spin; +2 each frame the cube is drawn
    std::uint8_t brain_shown;  // 1 while frames draw the brain view (the shell's "Hide Brain" clears it)
};

inline constexpr std::uint8_t brain_tilt_start = 118;

[[nodiscard]] interface_state& interface_state_get() noexcept;
