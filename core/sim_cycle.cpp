// One simulation cycle, one simulated minute: the clock, then every step of
// the world in its fixed order, then the count of being-cycles.
#include "core/sim_cycle.h"

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "land/weather.h"

namespace {

constexpr std::uint16_t minutes_per_day = 1440;
constexpr std::uint16_t days_per_century = 36400;
constexpr std::uint32_t rate_period_ticks = 600;  // ten seconds in sixtieths

// Once the brain pass has made its draws and pokes, its steps touch the
// brain blocks alone. The weather (the land's weather and the time), the
// energy and movement step and removal (the beings' records and the group's
// counts, never a brain block's bytes: removal exchanges references) read
// and write none of them, so they run on the pool beside the steps, in their
// order. The energy step's draws on a being's seed come after the pass's,
// as in the cycle's order.
void rest_of_cycle(void* context, std::uint32_t) noexcept {
    sim_group& group = *static_cast<sim_group*>(context);
    weather_step(group);
    energy_and_movement(group);
    remove_dead_beings(group);
}

}  // namespace

void clock_advance(sim_group& group) noexcept {
    land_state& land = *group.land;
    land.time = static_cast<std::uint16_t>(land.time + 1);
    if (land.time != minutes_per_day) return;
    land.time = 0;
    land.date[0] = static_cast<std::uint16_t>(land.date[0] + 1);
    if (land.date[0] != days_per_century) return;
    land.date[0] = 0;
    land.date[1] = static_cast<std::uint16_t>(land.date[1] + 1);  // 65535 becomes 0
}

void rate_update(sim_group& group) noexcept {
    group.rate_count += group.number_beings;
    // Unsigned: a clock behind the period's start closes the period at once.
    if (group.clock_ticks - group.rate_start > rate_period_ticks) {
        group.rate_start = group.clock_ticks;
        group.cycle_rate = group.rate_count;
        group.rate_count = 0;
    }
}

void sim_cycle(sim_group& group) noexcept {
    // Behaviour sees the clock advanced; movement uses the speed behaviour set;
    // removal takes out whoever reached 0 energy in this very cycle; the rate
    // counts the beings that remain.
    clock_advance(group);
    behaviour_pass(group);
    brain_pass(group, rest_of_cycle, &group);  // weather, energy and movement, removal beside the steps
    rate_update(group);
}
