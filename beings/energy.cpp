// The energy and movement step (moving, the cost of effort, ageing, the sex
// ratio) and the removal of the dead from the being array.
#include "beings/energy.h"

#include "beings/behaviour.h"
#include "core/arith.h"
#include "core/error_list.h"
#include "core/sine_table.h"

namespace {

constexpr std::int32_t world_last = 16383;  // world coordinates 0..16383
constexpr std::int32_t days_per_year = 364;
constexpr std::int32_t years_per_century = 100;
constexpr std::int32_t old_age = 29;        // the ageing draw starts at age 30
constexpr std::int32_t ageing_loss = 2560;

std::int32_t cell_height(const land_state& land, std::int32_t cx, std::int32_t cy) noexcept {
    return land.topography[static_cast<std::uint32_t>(cx & 255) + 256u * static_cast<std::uint32_t>(cy & 255)];
}

// Past an edge snaps to the opposite edge; the overshoot is not carried.
std::uint16_t wrap_coordinate(std::int32_t v) noexcept {
    if (v > world_last) return 0;
    if (v < 0) return static_cast<std::uint16_t>(world_last);
    return static_cast<std::uint16_t>(v);
}

// Energy an awake being pays this cycle at (x, y) (unwrapped) with its facing and speed.
std::int32_t effort_cost(const land_state& land, std::int32_t x, std::int32_t y, std::int32_t fx, std::int32_t fy,
                         std::int32_t speed) noexcept {
    const std::int32_t cx = floor_shift(x, 6);
    const std::int32_t cy = floor_shift(y, 6);
    const std::int32_t z = cell_height(land, cx, cy);
    const std::int32_t z_east = cell_height(land, cx + 1, cy);
    const std::int32_t z_south = cell_height(land, cx, cy + 1);
    const std::int32_t slope = trunc_div(floor_shift((z - z_east) * fx + (z - z_south) * fy, 5), 3);  // downhill > 0
    std::int32_t m = trunc_div((512 - slope) * speed, 80);
    m = floor_shift(m * m, 9);
    return z >= 128 ? floor_shift(m + 5, 2) : floor_shift(m + 9, 2);
}

}  // namespace

void sex_ratio_set(sim_group& group, std::uint32_t females, std::uint32_t males) noexcept {
    if (males == females) {
        group.ratio_female = 1;
        group.ratio_male = 1;
    } else if (females == 0) {
        group.ratio_female = 0;
        group.ratio_male = 1;
    } else if (males == 0) {
        group.ratio_female = 1;
        group.ratio_male = 0;
    } else if (females > males) {
        group.ratio_female = females / males;
        group.ratio_male = 1;
    } else {
        group.ratio_female = 1;
        group.ratio_male = males / females;
    }
}

void energy_and_movement(sim_group& group) noexcept {
    const land_state& land = *group.land;
    const std::uint32_t n = group.number_beings;
    std::uint32_t females = 0;
    std::uint32_t males = 0;
    for (std::uint32_t i = 0; i < n; ++i) {
        being& b = group.beings[i];
        std::int32_t e = b.energy;
        if (awake_level(group, i) != 0) {
            const std::int32_t fx = floor_shift(cosine_of(b.facing), 5);
            const std::int32_t fy = floor_shift(sine_of(b.facing), 5);
            std::int32_t x = b.location_x;
            std::int32_t y = b.location_y;
            const std::int32_t speed = b.speed;
            if (speed > 0) {
                // The floor makes a step towards -x or -y up to one unit longer.
                x += floor_shift(speed * fx, 9);
                y += floor_shift(speed * fy, 9);
                b.location_x = wrap_coordinate(x);
                b.location_y = wrap_coordinate(y);
            }
            // The unwrapped location lies in the same map cell, modulo 256.
            e -= effort_cost(land, x, y, fx, fy, speed);
        } else {
            b.speed = 0;
            e -= 1;
        }

        if (land.time == 0) {
            // Day numbers as unsigned 16-bit values; a birth in the previous
            // century gives a negative quotient, put right by 100 years.
            std::int32_t age = trunc_div(std::int32_t{land.date[0]} - std::int32_t{b.date_of_birth}, days_per_year);
            if (age < 0) age += years_per_century;
            if (age > old_age) {
                const std::int32_t r = random16(b.seed);
                if (r < age - old_age) e -= ageing_loss;
            }
        }

        if (e < 0) e = 0;
        b.energy = static_cast<std::uint16_t>(e);
        if (e != 0) {
            if (being_female(b.genetics))
                ++females;
            else
                ++males;
        }
    }
    sex_ratio_set(group, females, males);
}

void remove_dead_beings(sim_group& group) noexcept {
    const std::uint32_t n = group.number_beings;
    const std::int32_t selected = group.selected_being;
    std::uint32_t k = 0;
    std::int32_t new_selection = -1;
    for (std::uint32_t j = 0; j < n; ++j) {
        if (group.beings[j].energy == 0) continue;
        if (static_cast<std::int32_t>(j) == selected) new_selection = static_cast<std::int32_t>(k);
        if (k != j) {
            // The survivor takes its brain to slot k; slot j takes the block
            // slot k held, so no block is left without a slot.
            const brain_ref freed = group.beings[k].brain;
            group.beings[k] = group.beings[j];
            group.beings[j].brain = freed;
        }
        ++k;
    }
    if (k > 0 && new_selection == -1) new_selection = 0;
    group.deaths += n - k;
    group.number_beings = k;
    group.selected_being = new_selection;
    if (new_selection == -1 && selected != -1) (void)error_add(no_apes_line);
}
