// One simulation cycle, one simulated minute: the clock, then every step of
// the world in its fixed order, then the count of being-cycles.
#include "core/sim_cycle.h"

#include <atomic>
#include <chrono>

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "land/weather.h"

namespace {

constexpr std::uint16_t minutes_per_day = 1440;
constexpr std::uint16_t days_per_century = 36400;
constexpr std::uint32_t rate_period_ticks = 600;  // ten seconds in sixtieths

// Once the brain pass has made its draws and pokes, its steps touch the
// brain blocks alone. The weather step (the weather field alone: nothing
// else of the cycle reads it but a script's turn), the energy and movement
// step, removal (the beings' records and the group's counts, never a brain
// block's bytes: removal exchanges references) and the rate read and write
// none of them, so they run on the pool beside the steps, in their order;
// the energy step's draws on a being's seed come after the pass's, as in the
// cycle's order.
//
// In a run of cycles the next cycle's clock and behaviour pass follow
// removal there too: its partner searches on the threads the steps leave
// free, its turns in slot order on one thread, each turn's read of the
// brain's wobble cell waiting for that block's step to have made it (about
// halfway), and the weather goes to a thread of its own, off that chain.
// The next brain pass starts when all is done, as it would after one cycle.
// With a script loaded a turn may read or write any cell, and the weather,
// so it waits for the steps instead. Everything else the behaviour pass
// reads or writes is settled before it starts and untouched by the steps
// and the weather.
struct cycle_beside {
    sim_group* group;
    bool next;     // whether the next cycle may start beside the steps
    bool started;  // it did
    behaviour_plan plan;
    std::atomic<std::uint32_t> planned{0};  // 1 once the plan is made
    std::atomic<std::uint32_t> next_search{0};
    std::atomic<std::uint32_t> searches_made{0};
};

cycle_beside the_beside;

// Whether the work beside the brain steps has threads of its own, or waits
// for the groups' threads. Which is faster depends on the machine: on free
// cores, threads of its own take the behaviour off the cycle's path (a full
// world about a sixth faster); where the cores are shared with other work,
// as a virtual machine's are when its host is busy, the extra threads slowed
// the steps by more than that (a full world a seventh slower). So a run of
// cycles tries both now and then and keeps the faster; the world is the
// same either way.
struct beside_choice {
    std::uint32_t cycle = 0;          // cycles into the period
    std::int64_t trial_ns[2] = {};    // the timed cycles of each trial: own threads, the groups'
    bool own_threads = true;
};

beside_choice the_choice;

constexpr std::uint32_t choice_period = 1024;  // cycles from one pair of trials to the next
constexpr std::uint32_t trial_cycles = 40;     // cycles of each trial
// The first cycles of a trial, not timed: workers called again after a while
// asleep take that long to watch for their calls again.
constexpr std::uint32_t untimed_cycles = 8;

// The brain pass of a run's cycle with the next cycle beside it, the work
// beside on threads of its own or not as the_choice has it, or as the
// trial of this cycle of the period has it (the first trial with them).
void brain_pass_choosing(sim_group& group, brain_beside beside) noexcept {
    using clock = std::chrono::steady_clock;
    beside_choice& choice = the_choice;
    const std::uint32_t at = choice.cycle;
    choice.cycle = (at + 1) % choice_period;
    const std::uint32_t trial = at / trial_cycles;  // 0, 1, or past the trials
    if (trial > 1) {
        beside.own_threads = choice.own_threads;
        brain_pass(group, beside);
        return;
    }
    beside.own_threads = trial == 0;
    const clock::time_point started = clock::now();
    brain_pass(group, beside);
    if (at % trial_cycles >= untimed_cycles)
        choice.trial_ns[trial] += std::chrono::duration_cast<std::chrono::nanoseconds>(clock::now() - started).count();
    if (at == 2 * trial_cycles - 1) {
        choice.own_threads = choice.trial_ns[0] <= choice.trial_ns[1];
        choice.trial_ns[0] = choice.trial_ns[1] = 0;
    }
}

// Beside jobs past the weather's share the next cycle's searches with the
// first. Two are enough for the searches and turns to end well before the
// steps; more measured no faster, and only add threads that spin and
// compete with the steps for the machine.
constexpr std::uint32_t search_helpers_max = 2;

void next_cycle_searches(cycle_beside& c) noexcept {
    for (std::uint32_t k; (k = c.next_search.fetch_add(1, std::memory_order_relaxed)) < c.plan.jobs;) {
        behaviour_search(*c.group, c.plan, k);
        // Whoever makes the last search makes the turns, having seen them all.
        if (c.searches_made.fetch_add(1, std::memory_order_acq_rel) + 1 == c.plan.jobs)
            behaviour_turns(*c.group, c.plan);
    }
}

// The jobs beside the brain steps: job 0 the rest of the cycle, and in a
// run the next one's start, then the weather and the helpers with the next
// cycle's searches.
constexpr std::uint32_t weather_job = 1;
constexpr std::uint32_t first_helper_job = 2;

void cycle_beside_job(void* context, std::uint32_t k) noexcept {
    cycle_beside& c = *static_cast<cycle_beside*>(context);
    sim_group& group = *c.group;
    if (k == weather_job) {
        weather_step(group);
        return;
    }
    if (k >= first_helper_job) {
        pool_wait_word(c.planned, ~0u, 1);
        next_cycle_searches(c);
        return;
    }
    if (!c.next) weather_step(group);  // no job of its own
    energy_and_movement(group);
    remove_dead_beings(group);
    rate_update(group);
    // A world left without beings ends the run (see sim_cycles); the jobs
    // beside then find no searches to make.
    c.started = c.next && group.number_beings != 0;
    if (c.started) {
        group.clock_ticks += 1;
        clock_advance(group);
        c.plan = behaviour_plan_of(group);
    } else {
        c.plan = {0, 0};
    }
    c.planned.store(1, std::memory_order_release);
    if (!c.started) return;
    if (c.plan.jobs == 0)
        behaviour_turns(group, c.plan);
    else
        next_cycle_searches(c);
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

std::uint32_t sim_cycles(sim_group& group, std::uint32_t cycles) noexcept {
    if (cycles == 0) return 0;
    // Behaviour sees the clock advanced; movement uses the speed behaviour
    // set; removal takes out whoever reached 0 energy in this very cycle; the
    // rate counts the beings that remain.
    clock_advance(group);
    behaviour_pass(group);
    cycle_beside& c = the_beside;
    for (std::uint32_t done = 1;; ++done) {
        c.group = &group;
        // The searches are planned after removal; their count now is a
        // guess that only sets how many threads may share them, the first
        // job's own among them. A world whose searches take one thread has a
        // behaviour pass too short to be worth the wait of its turns for the
        // steps: its next cycle starts after them.
        // With a script loaded the plan has no searches (every turn searches
        // for itself), so such a run takes its cycles one after the other.
        const std::uint32_t searches = behaviour_plan_of(group).jobs;
        c.next = done < cycles && searches > 1;
        c.started = false;
        c.planned.store(0, std::memory_order_relaxed);
        c.next_search.store(0, std::memory_order_relaxed);
        c.searches_made.store(0, std::memory_order_relaxed);
        const std::uint32_t helpers = searches - 1 < search_helpers_max ? searches - 1 : search_helpers_max;
        if (c.next)
            brain_pass_choosing(group, {cycle_beside_job, &c, first_helper_job + helpers});
        else
            brain_pass(group, {cycle_beside_job, &c, 1});
        // A world left without beings ends the run: the line that tells it
        // then belongs to the run's last cycle.
        if (done == cycles || group.number_beings == 0) return done;
        if (!c.started) {
            group.clock_ticks += 1;
            clock_advance(group);
            behaviour_pass(group);
        }
    }
}

void sim_cycle(sim_group& group) noexcept { (void)sim_cycles(group, 1); }
