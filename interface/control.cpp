// Control input: zones, the held button, keys, and the moves on a being.
#include "interface/control.h"

#include "core/arith.h"
#include "core/sine_table.h"
#include "interface/interface_state.h"

namespace {

constexpr std::int32_t world_max = 16383;

// The island's wrap for a moved coordinate: past an edge snaps to the other.
std::uint16_t wrap_location(std::int32_t v) noexcept {
    if (v > world_max) return 0;
    if (v < 0) return static_cast<std::uint16_t>(world_max);
    return static_cast<std::uint16_t>(v);
}

// A pointer coordinate times 64, limited to the world; 64-bit so that no
// pointer position can overflow into a wrong place.
std::uint16_t pointer_to_world(std::int32_t v) noexcept {
    const std::int64_t w = static_cast<std::int64_t>(v) * 64;
    if (w > world_max) return static_cast<std::uint16_t>(world_max);
    if (w < 0) return 0;
    return static_cast<std::uint16_t>(w);
}

// The nearest living being to map cell (x, y) within a squared distance of
// 30, lowest slot first among equals; the current selection when none is.
// Distances are in 64 bits: a far pointer must not wrap into a near one.
std::int32_t nearest_being(const sim_group& g, std::int32_t x, std::int32_t y) noexcept {
    std::int32_t best = g.selected_being;
    std::int64_t best_d = 31;
    for (std::uint32_t i = 0; i < g.number_beings; ++i) {
        const std::int64_t dx = static_cast<std::int64_t>(g.beings[i].location_x >> 6) - x;
        const std::int64_t dy = static_cast<std::int64_t>(g.beings[i].location_y >> 6) - y;
        const std::int64_t d = dx * dx + dy * dy;
        if (d < best_d) {
            best_d = d;
            best = static_cast<std::int32_t>(i);
        }
    }
    return best;
}

// Only a living being can be steered or carried; -1, or a slot with no
// being in it (a world read with none), is no selection.
bool selection_valid(const sim_group& g) noexcept { return selected_living(g) != nullptr; }

}  // namespace

std::int32_t control_zone(std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept {
    if (ctrl) {
        if (x > 128 && x < 384) {
            if (y < 128) return 6;
            if (y < 256) return 5;
        }
        return 0;
    }
    // 64-bit so the diagonals cut the whole coordinate range correctly.
    const std::int64_t s = static_cast<std::int64_t>(x) + y - 512;
    const std::int64_t d = static_cast<std::int64_t>(x) - y;
    if (s > 0) return d > 0 ? 4 : 1;
    return d > 0 ? 2 : 3;
}

void control_drag(std::int32_t window, std::int32_t x, std::int32_t y, std::uint8_t ctrl) noexcept {
    interface_state& ui = interface_state_get();
    if (window == terrain_window && ui.about_shown) {
        ui.about_shown = 0;
        return;
    }
    sim_group& g = sim_group_get();
    if (!selection_valid(g)) return;
    being& b = g.beings[g.selected_being];
    if (window == map_window) {
        if (ctrl) {
            b.location_x = pointer_to_world(x);
            b.location_y = pointer_to_world(y);
        } else {
            g.selected_being = nearest_being(g, x, y);
        }
        return;
    }
    if (window != terrain_window) return;
    switch (control_zone(x, y, ctrl)) {
        case 1: being_move(b, -32, 1); break;
        case 2: being_move(b, 32, 1); break;
        case 3: being_move(b, 1, 0); break;
        case 4: being_move(b, -1, 0); break;
        case 5: ui.brain_tilt = static_cast<std::uint8_t>(ui.brain_tilt - 1); break;
        case 6: ui.brain_tilt = static_cast<std::uint8_t>(ui.brain_tilt + 1); break;
        default: break;
    }
}

void control_key(std::int32_t window, std::int32_t code) noexcept {
    sim_group& g = sim_group_get();
    if (!selection_valid(g)) return;
    being& b = g.beings[g.selected_being];
    const std::int32_t n = static_cast<std::int32_t>(g.number_beings);
    switch (code) {
        case key_left:
        case key_right:
        case key_up:
        case key_down:
            if (window == map_window) {
                being_move(b, key_down - code, 2);
            } else if (code == key_left) {
                being_move(b, 1, 0);
            } else if (code == key_right) {
                being_move(b, -1, 0);
            } else {
                being_move(b, code == key_up ? 32 : -32, 1);
            }
            break;
        case key_ctrl + key_left: being_move(b, 1, 0); break;
        case key_ctrl + key_right: being_move(b, -1, 0); break;
        case key_next_being:
            if (n > 0) g.selected_being = (g.selected_being + 1) % n;
            break;
        case key_previous_being:
            if (n > 0) g.selected_being = (g.selected_being + n - 1) % n;
            break;
        default: break;
    }
}

void being_move(being& b, std::int32_t amount, std::uint8_t mode) noexcept {
    if (mode == 0) {
        b.facing = static_cast<std::uint8_t>(wrap_sub(b.facing, amount) & 255);
        return;
    }
    std::int32_t x = b.location_x;
    std::int32_t y = b.location_y;
    if (mode == 1) {
        x = wrap_add(x, floor_shift(wrap_mul(amount, floor_shift(cosine_of(b.facing), 5)), 9));
        y = wrap_add(y, floor_shift(wrap_mul(amount, floor_shift(sine_of(b.facing), 5)), 9));
    } else if (amount < 2) {
        y = wrap_sub(wrap_add(y, 100), wrap_mul(200, amount));
    } else {
        x = wrap_sub(wrap_add(x, 500), wrap_mul(200, amount));
    }
    b.location_x = wrap_location(x);
    b.location_y = wrap_location(y);
}
