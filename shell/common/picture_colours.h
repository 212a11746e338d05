// The 8-bit pictures of the two views through the landscape palette into
// 32-bit pixels, for shells whose window system takes no colour table: a
// table of 256 colours made once, and the conversion of a picture shared out
// over the worker pool in bands of rows.
#pragma once

#include <cstddef>
#include <cstdint>

// How a 32-bit pixel holds its colour, as a word in the machine's order.
enum class colour_order : std::uint8_t {
    xrgb,  // 0x00RRGGBB: cairo's RGB24 and most window systems
    rgba,  // R, G, B, 255 as bytes in memory on a little-endian machine (canvas ImageData)
};

// The landscape palette's 256 colours (the high byte of each 16-bit
// component) as 32-bit pixels in `order`.
void picture_colours(colour_order order, std::uint32_t colours[256]) noexcept;

// Writes pixel (x, y) of the `width` x `height` picture `pixels` (rows top to
// bottom, `width` bytes each) as colours[pixels[y * width + x]] at word x of
// the row that starts `y * stride` bytes into `out` (stride at least
// 4 * width, a multiple of 4). Bands of rows go to the worker pool; call it
// between cycles, never from a pool job.
void picture_convert(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                     const std::uint32_t colours[256], std::uint8_t* out, std::size_t stride) noexcept;
