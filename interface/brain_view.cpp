// The brain view: a rotation with weak perspective done in integer running
// sums, one pass over the 32 x 32 x 32 cells in memory order.
#include "interface/brain_view.h"

#include "beings/brain.h"
#include "core/arith.h"
#include "core/error_list.h"
#include "core/sine_table.h"
#include "interface/font.h"
#include "interface/interface_state.h"
#include "interface/palette.h"

namespace {

constexpr std::int32_t cube_scale = 1152;  // 4.5 pixels a cell, times 256

// Which cells of the selected brain show, read through the brain module once
// per frame (static: a frame allocates nothing).
std::array<std::uint8_t, brain_grid_cells> cell_shows;

// The cast lets a negative angle wrap round as an unsigned number.
std::int32_t s(std::int32_t a) noexcept { return sine_of(static_cast<std::uint32_t>(a)); }

}  // namespace

// Takes the rate in tenths: 1234 fills the places as 123.4. Higher places stay blank until r
// reaches their divisor, and digits above the millions place are dropped.
void rate_line(std::uint32_t r, std::array<char, rate_line_chars + 1>& text) noexcept {
    static constexpr char blank[] = "     0.0 BCPS      ";
    static_assert(sizeof(blank) == rate_line_chars + 1);
    for (std::size_t k = 0; k <= rate_line_chars; ++k) text[k] = blank[k];
    constexpr std::uint32_t divisors[5] = {1000000, 100000, 10000, 1000, 100};
    for (std::size_t p = 0; p < 5; ++p)
        if (r >= divisors[p]) text[p] = static_cast<char>('0' + (r / divisors[p]) % 10);
    // The units and tenths are set without a test, so a rate of 0 still reads 0.0.
    text[5] = static_cast<char>('0' + (r / 10) % 10);
    text[7] = static_cast<char>('0' + r % 10);
}

void draw_brain(sim_group& group) noexcept {
    interface_state& ui = interface_state_get();
    const being* selected = selected_living(group);
    if (!selected || ui.about_shown || error_list_get().error_count != 0) return;
    const being& b = *selected;
    // A being without a brain block has no cells to read, so this must come before
    // brain_block_changes.
    if (b.brain == no_brain) return;

    // Adding 64, a quarter turn, makes the sine a cosine. As 26880 is 105 * 256, a sine value of
    // 26880 gives ct = 256 but cs = 1152: tilt factors are in 256ths, spin factors already hold
    // the cell size.
    const std::int32_t ct = trunc_div(s(ui.brain_tilt + 64), 105);
    const std::int32_t st = trunc_div(s(ui.brain_tilt), 105);
    const std::int32_t cs = trunc_div(s(ui.brain_spin + 64) * cube_scale, 26880);
    const std::int32_t ss = trunc_div(s(ui.brain_spin) * cube_scale, 26880);
    // The steps of the running sums: a, bb and st2 move depth u by one cell in z, x and y; g, h
    // and ct2 do the same for v. Each shift by 8 takes out the 256 of the tilt factor.
    const std::int32_t a = -((ct * ss) >> 8);
    const std::int32_t bb = (ct * cs) >> 8;
    const std::int32_t g = (st * ss) >> 8;
    const std::int32_t h = -((st * cs) >> 8);
    const std::int32_t st2 = (st * cube_scale) >> 8;
    const std::int32_t ct2 = (ct * cube_scale) >> 8;

    std::uint8_t* screen = group.screen_base + terrain_buffer_at;
    const point_visitor ink{plot_ink, screen};
    std::array<char, rate_line_chars + 1> text;
    rate_line(group.cycle_rate, text);
    draw_text(text.data(), 400, 495, ink);

    brain_block_changes(group, b.brain, std::span<std::uint8_t, brain_grid_cells>(cell_shows));

    // Depth u, across t and down v of cell (0, 0, z), then of (0, y, z), then (x, y, z).
    std::int32_t uz = -16 * (a + st2 + bb);
    // Starting 16 cells back on each axis puts the centre of rotation at cell (16, 16, 16).
    std::int32_t tz = -16 * (cs + ss);
    std::int32_t vz = -16 * (g + ct2 + h);
    std::uint32_t i = 0;
    for (std::int32_t z = 0; z < 32; ++z, uz += a, tz += cs, vz += g) {
        std::int32_t uy = uz;
        std::int32_t vy = vz;
        for (std::int32_t y = 0; y < 32; ++y, uy += st2, vy += ct2) {
            // Across does not change with y, so every row of a layer starts from tz.
            std::int32_t u = uy;
            std::int32_t t = tz;
            std::int32_t v = vy;
            // The index and the sums advance in the loop header, so the continue for a hidden cell
            // keeps them in step.
            for (std::int32_t x = 0; x < 32; ++x, ++i, u += bb, t += ss, v += h) {
                if (cell_shows[i] == 0) continue;
                // Perspective: w is 256 at depth 0 and grows with u. For t = 18432, 16 cells
                // across, the offset is 72 pixels at u = 0 and 74 at u = 20480.
                const std::int32_t w = (u >> 11) + 256;
                const std::int32_t px = ((t * w) >> 16) + 256;
                const std::int32_t py = ((v * w) >> 16) + 128;
                plot_ink(px, py, screen);
                // Cells in the nearer half get a five-pixel cross instead of a single point.
                if (u > 0) {
                    plot_ink(px - 1, py, screen);
                    plot_ink(px + 1, py, screen);
                    plot_ink(px, py - 1, screen);
                    plot_ink(px, py + 1, screen);
                }
            }
        }
    }
    // The cast wraps 254 to 0, so a turn takes 128 drawn frames; the early returns above leave the
    // spin where it was.
    ui.brain_spin = static_cast<std::uint8_t>(ui.brain_spin + 2);
}
