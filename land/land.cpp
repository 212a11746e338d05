// Land generation: seven passes of +20 / -20 square patches chosen by the
// land seed's draws, each pass followed by four 3 x 3 box smoothings, all on
// the 256 x 256 torus of map cells.
#include "land/land.h"

#include <cstring>

#include "core/random.h"

namespace {

constexpr std::uint32_t map_side = 256;
constexpr std::uint32_t map_mask = 255;
constexpr std::uint8_t raise = 20;
constexpr std::uint8_t lower = static_cast<std::uint8_t>(256 - 20);  // -20 modulo 256

// Adds band (one delta per column u, modulo 256) to map row v. With diagonal
// set the cell (u, v) stands for column (u + v) & 255, row (u - v) & 255.
void band_add(std::uint8_t* map, const std::uint8_t (&band)[map_side], std::uint32_t v, bool diagonal) noexcept {
    if (diagonal) {
        for (std::uint32_t u = 0; u < map_side; ++u) {
            const std::uint32_t at = ((u + v) & map_mask) + map_side * ((u - v) & map_mask);
            map[at] = static_cast<std::uint8_t>(map[at] + band[u]);
        }
    } else {
        std::uint8_t* row = map + map_side * v;
        for (std::uint32_t u = 0; u < map_side; ++u) row[u] = static_cast<std::uint8_t>(row[u] + band[u]);
    }
}

}  // namespace

void land_clear(land_state& land, std::uint8_t mode) noexcept {
    std::memset(land.topography, 128, sizeof land.topography);
    if (mode != 0) {
        land.time = 0;
        land.date[0] = 0;
        land.date[1] = 0;
    }
}

void land_smooth(std::span<const std::uint8_t, 65536> from, std::span<std::uint8_t, 65536> to) noexcept {
    const std::uint8_t* src = from.data();
    std::uint8_t* dst = to.data();
    // Column sums of three rows, with one wrapped column on each side so the
    // row pass below reads columns -1 and 256 without a branch.
    std::uint16_t column[map_side + 2];
    for (std::uint32_t y = 0; y < map_side; ++y) {
        const std::uint8_t* up = src + map_side * ((y - 1) & map_mask);
        const std::uint8_t* mid = src + map_side * y;
        const std::uint8_t* down = src + map_side * ((y + 1) & map_mask);
        for (std::uint32_t x = 0; x < map_side; ++x)
            column[x + 1] = static_cast<std::uint16_t>(up[x] + mid[x] + down[x]);
        column[0] = column[map_side];
        column[map_side + 1] = column[1];
        std::uint8_t* out = dst + map_side * y;
        // Nine cells sum to at most 2295, so the sum and the quotient stay in
        // 16 bits, which keeps the division narrow enough to vectorise well.
        for (std::uint32_t x = 0; x < map_side; ++x) {
            const auto nine = static_cast<std::uint16_t>(column[x] + column[x + 1] + column[x + 2]);
            out[x] = static_cast<std::uint8_t>(nine / std::uint16_t{9});
        }
    }
}

void land_generate(land_state& land, std::span<std::uint8_t, 65536> work) noexcept {
    random_seed seed{{land.genetics[0], land.genetics[1]}};
    const std::span<std::uint8_t, 65536> topography{land.topography};
    for (std::uint32_t pass = 0; pass < 7; ++pass) {
        const std::uint32_t size_shift = 6 - pass;
        const std::uint32_t size = 1u << size_shift;  // 64 >> pass
        const std::uint32_t tiles = 1u << pass;
        const bool diagonal = (pass & 2u) != 0;  // passes 2, 3 and 6
        for (std::uint32_t ty = 0; ty < tiles; ++ty) {
            // One draw per tile of the row, left to right; bit 4 i + j of a
            // draw decides patch row i, patch column j of its tile.
            std::uint16_t bits[64];
            for (std::uint32_t tx = 0; tx < tiles; ++tx) bits[tx] = random16(seed);
            // The patches of one patch row form a band of size map rows with
            // the same delta down each column: +20 where the patch's bit is 1,
            // -20 where it is 0.
            for (std::uint32_t i = 0; i < 4; ++i) {
                std::uint8_t band[map_side];
                for (std::uint32_t u = 0; u < map_side; ++u) {
                    const std::uint32_t patch = u >> size_shift;  // patch column over the whole map
                    band[u] = ((bits[patch / 4] >> (4 * i + patch % 4)) & 1u) ? raise : lower;
                }
                const std::uint32_t v0 = (4 * ty + i) * size;
                for (std::uint32_t v = v0; v < v0 + size; ++v) band_add(land.topography, band, v, diagonal);
            }
        }
        // Four sweeps: topography -> work -> topography -> work -> topography.
        for (int sweep = 0; sweep < 2; ++sweep) {
            land_smooth(topography, work);
            land_smooth(work, topography);
        }
    }
}
