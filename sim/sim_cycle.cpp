// One simulation cycle, one simulated minute: the clock, then every step of
// the world in its fixed order, then the count of being-cycles.
#include "sim/sim_cycle.h"

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "land/weather.h"
#include "script/script_host.h"
#include "sim/cycle_overlap.h"

namespace {

constexpr std::uint16_t minutes_per_day = 1440;
constexpr std::uint16_t days_per_century = 36400;
constexpr std::uint32_t rate_period_ticks = 600;  // ten seconds in sixtieths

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

// Behaviour sees the clock advanced; movement uses the speed behaviour set;
// removal takes out whoever reached 0 energy in this very cycle; the rate
// counts the beings that remain. Each step returns when all of its work is
// done, on whatever threads it shared it out.
void sim_cycle(sim_group& group) noexcept {
    clock_advance(group);
    behaviour_pass(group, script_behaviour());
    weather_step(group);
    brain_pass(group);
    energy_and_movement(group);
    remove_dead_beings(group);
    rate_update(group);
}

std::uint32_t sim_cycles(sim_group& group, std::uint32_t cycles) noexcept {
    for (std::uint32_t done = 0; done < cycles; ++done) {
        if (done > 0) group.clock_ticks += 1;
        run_cycle(group);
        if (group.number_beings == 0) return done + 1;
    }
    return cycles;
}
