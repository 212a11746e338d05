#include "shell/common/picture_colours.h"

#include <cstring>

#include "core/worker_pool.h"
#include "interface/palette.h"

namespace {

// A band of 64 rows: the terrain view's 512 rows are 8 jobs, the map's 256
// rows 4, enough to share out and few enough that a call wakes no more
// workers than a frame already keeps busy.
constexpr std::uint32_t band_rows = 64;

struct conversion {
    const std::uint8_t* pixels;
    std::uint32_t width;
    std::uint32_t height;
    const std::uint32_t* colours;
    std::uint8_t* out;
    std::size_t stride;
};

void convert_band(void* context, std::uint32_t band) noexcept {
    const conversion& c = *static_cast<const conversion*>(context);
    const std::uint32_t first = band * band_rows;
    const std::uint32_t last = first + band_rows < c.height ? first + band_rows : c.height;
    for (std::uint32_t y = first; y < last; ++y) {
        const std::uint8_t* source = c.pixels + static_cast<std::size_t>(y) * c.width;
        std::uint8_t* row = c.out + static_cast<std::size_t>(y) * c.stride;
        for (std::uint32_t x = 0; x < c.width; ++x) std::memcpy(row + 4 * x, &c.colours[source[x]], 4);
    }
}

}  // namespace

void picture_colours(colour_order order, std::uint32_t colours[256]) noexcept {
    std::uint16_t palette[768];
    landscape_palette(palette);
    for (int i = 0; i < 256; ++i) {
        const std::uint32_t r = palette[3 * i] >> 8, g = palette[3 * i + 1] >> 8, b = palette[3 * i + 2] >> 8;
        colours[i] = order == colour_order::xrgb ? (r << 16) | (g << 8) | b : r | (g << 8) | (b << 16) | 0xff000000u;
    }
}

void picture_convert(const std::uint8_t* pixels, std::uint32_t width, std::uint32_t height,
                     const std::uint32_t colours[256], std::uint8_t* out, std::size_t stride) noexcept {
    conversion c{pixels, width, height, colours, out, stride};
    pool_run((height + band_rows - 1) / band_rows, convert_band, &c);
}
