// The two 8-bit buffers' colours, and the plotting callbacks.
#pragma once

#include <cstdint>

// 256 entries of red, green, blue (16-bit values, 0..255 used).
void landscape_palette(std::uint16_t out[768]) noexcept;
