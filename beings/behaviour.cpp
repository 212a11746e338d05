// The behaviour pass and the built-in behaviour of a being: the awake test,
// seeking a visible partner and mating, wandering towards higher ground,
// eating, the speed target, the brain's wobble, and the line-of-sight test.
#include "beings/behaviour.h"

#include <array>
#include <limits>

#include "beings/birth.h"
#include "beings/brain.h"
#include "core/arith.h"
#include "core/line_walk.h"
#include "core/sine_table.h"
#include "core/worker_pool.h"

namespace {

constexpr std::int32_t hungry_below = 1280;   // energy under which a being is hungry
constexpr std::int32_t eat_until = 3840;      // a being stopped on land eats up to this
constexpr std::int32_t eat_gain = 240;
constexpr std::int32_t top_speed = 39;
constexpr std::int32_t swim_speed = 12;
constexpr std::int32_t mating_age_days = 30;

// Angle steps of turn_toward; the built-in behaviour starts at entry 3.
constexpr std::array<std::uint8_t, 6> turn_steps = {16, 16, 8, 4, 2, 1};
constexpr std::uint8_t seek_first_step = 3;

// Height of map cell (cx, cy), both taken modulo 256 (the island wraps).
std::int32_t cell_height(const land_state& land, std::int32_t cx, std::int32_t cy) noexcept {
    return land.topography[static_cast<std::uint32_t>(cx & 255) + 256u * static_cast<std::uint32_t>(cy & 255)];
}

// Height of the cell holding world location (x, y), floor division by 64.
std::int32_t world_height(const land_state& land, std::int32_t x, std::int32_t y) noexcept {
    return cell_height(land, floor_shift(x, 6), floor_shift(y, 6));
}

// Direction vector of a facing at scale 840.
std::int32_t facing_x(std::uint32_t facing) noexcept { return floor_shift(cosine_of(facing), 5); }
std::int32_t facing_y(std::uint32_t facing) noexcept { return floor_shift(sine_of(facing), 5); }

// Water counts as its surface, height 128.
std::int32_t surface(std::int32_t height) noexcept { return height < 128 ? 128 : height; }

// The sight line: a plane through the eye rising towards the target,
// height = ((px slope_x + py slope_y) >> 9) + offset at cell (px, py).
struct sight_line {
    std::int32_t offset;
    std::int32_t slope_x;   // height gain per cell along x, in 1/512
    std::int32_t slope_y;
    const land_state* land;
};

std::uint8_t sight_blocked(std::int32_t px, std::int32_t py, void* context) noexcept {
    const auto& line = *static_cast<const sight_line*>(context);
    const std::int32_t height =
        wrap_add(floor_shift(wrap_add(wrap_mul(px, line.slope_x), wrap_mul(py, line.slope_y)), 9), line.offset);
    const std::int32_t ground = surface(cell_height(*line.land, px, py));
    return height < ground ? 1 : 0;
}

std::int32_t facing_score(std::uint32_t g, std::int32_t dx, std::int32_t dy) noexcept {
    return wrap_add(wrap_mul(facing_x(g), dx), wrap_mul(facing_y(g), dy));
}

// True when the being at world (x, y), on land, finds land about 210 world
// units ahead along facing f: then its built-in turn seeks a partner.
bool land_ahead(const land_state& land, std::int32_t x, std::int32_t y, std::uint8_t f) noexcept {
    return world_height(land, x, y) >= 128 &&
           world_height(land, x + floor_shift(facing_x(f), 2), y + floor_shift(facing_y(f), 2)) >= 128;
}

// A partner search under way: the best squared distance and the partner so
// far, and the first slot not yet looked at. Slots are taken in increasing
// order, so a search stopped at any slot and carried on later gives the same
// partner as one made in one go, as long as the beings already looked at
// have not moved and the seeker's location and facing are the same.
struct partner_search {
    std::uint32_t best;
    std::uint32_t partner;  // no_partner while none is found
    std::uint32_t next;
};
constexpr std::uint32_t no_partner = std::numeric_limits<std::uint32_t>::max();
constexpr partner_search search_start{std::numeric_limits<std::uint32_t>::max(), no_partner, 0};

// The seeker's facing as the sight test takes it: a vector of length about
// 53 (-53..52 on each axis).
std::int32_t sight_facing_x(std::uint8_t facing) noexcept { return floor_shift(cosine_of(facing), 9); }
std::int32_t sight_facing_y(std::uint8_t facing) noexcept { return floor_shift(sine_of(facing), 9); }

// True when a point (dx, dy) world units from a being facing (gx, gy) lies
// behind it, in whole cells: the sight test's first check, and a point
// behind is never seen. Products stay within 53 * 1024 in magnitude.
bool behind(std::int32_t gx, std::int32_t gy, std::int32_t dx, std::int32_t dy) noexcept {
    return gx * floor_shift(dx, 6) + gy * floor_shift(dy, 6) < 0;
}

// Carries the search of the being in slot index on up to slot end - 1: the
// nearest visible being of the other sex gene, the lowest slot among equals;
// the sight test is made only for a candidate nearer than the best so far.
// Reads the locations and genetics of the candidates, the seeker's location,
// facing and genetics, and the land; writes nothing but the search.
//
// That is the visible candidate with the least (squared distance, slot)
// below the best so far. No candidate behind the seeker is visible, so the
// least of those in front is found first, without a sight test: when there
// is none, nothing changes, and when it is visible, it is the answer. Only
// when it is hidden do the candidates go through the sight test in slot
// order, as the rule takes them.
void search_partners(const sim_group& group, std::uint32_t index, std::uint32_t end, partner_search& search) noexcept {
    const being& self = group.beings[index];
    const std::int32_t x = self.location_x;
    const std::int32_t y = self.location_y;
    const std::uint32_t own_sex = self.genetics & 3u;
    const std::int32_t gx = sight_facing_x(self.facing);
    const std::int32_t gy = sight_facing_y(self.facing);
    const std::uint32_t first = search.next;
    if (end > search.next) search.next = end;

    // A candidate's squared distance: plain differences, no wrap across the
    // edges, squared in unsigned 32 bits; false for the seeker itself and a
    // being of its own sex gene.
    const auto candidate = [&](std::uint32_t j, std::uint32_t& d2) noexcept {
        const being& other = group.beings[j];
        if (j == index || (other.genetics & 3u) == own_sex) return false;
        const auto ddx = static_cast<std::uint32_t>(x - std::int32_t{other.location_x});
        const auto ddy = static_cast<std::uint32_t>(y - std::int32_t{other.location_y});
        d2 = ddx * ddx + ddy * ddy;
        return true;
    };
    std::uint32_t nearest_d2 = search.best;
    std::uint32_t nearest = no_partner;
    for (std::uint32_t j = first; j < end; ++j) {
        std::uint32_t d2 = 0;
        if (!candidate(j, d2) || d2 >= nearest_d2) continue;
        const being& other = group.beings[j];
        if (behind(gx, gy, std::int32_t{other.location_x} - x, std::int32_t{other.location_y} - y)) continue;
        nearest_d2 = d2;
        nearest = j;
    }
    if (nearest == no_partner) return;
    const being& chosen = group.beings[nearest];
    if (line_of_sight(group, index, chosen.location_x, chosen.location_y) == 1) {
        search.best = nearest_d2;
        search.partner = nearest;
        return;
    }
    for (std::uint32_t j = first; j < end; ++j) {
        std::uint32_t d2 = 0;
        if (j == nearest || !candidate(j, d2) || d2 >= search.best) continue;  // nearest: known hidden
        const being& other = group.beings[j];
        if (line_of_sight(group, index, other.location_x, other.location_y) == 1) {
            search.best = d2;
            search.partner = j;
        }
    }
}

// The partner searches of the pass, made before the first turn for the beings
// present then. The largest arena holds this many slots; a group with more
// beings (a hand-made one) searches at each turn instead.
constexpr std::uint32_t search_table_slots = (arena_full_size - arena_beings_at) / (brain_bytes + arena_slot_bytes);
std::array<partner_search, search_table_slots> search_table{};

// The searches are shared out in ranges of consecutive slots, a few per
// thread so that the pool evens out beings with costlier searches, but each
// worth a thread's time: a search looks at every being, a few nanoseconds
// each, so a range gets about this many seeker-candidate pairs, and a small
// world's searches stay on the calling thread.
constexpr std::uint32_t search_jobs_max = 32;
constexpr std::uint32_t search_pairs_per_job = 1024;

// The searches made ahead: for the beings present at the start of the pass
// (`searched`), shared into `jobs` ranges; none when every turn searches for
// itself.
struct search_plan {
    const sim_group* group;
    std::uint32_t searched;
    std::uint32_t jobs;
};

search_plan plan_searches(const sim_group& group, bool program) noexcept {
    // Without a program the partner searches over the beings present now are
    // made first. They come out as at each turn: no being moves in this
    // pass, genetics never change, and a being's facing changes only in its
    // own turn (a birth changes just the mother's seed and fills a slot past
    // them all). Each turn then carries its search on over the children born
    // before it. A program may change anything, so with one every turn
    // searches for itself.
    const std::uint32_t beings = group.number_beings;
    if (program || beings > search_table_slots || beings == 0) return {&group, 0, 0};
    const std::uint32_t jobs = beings * beings / search_pairs_per_job;
    return {&group, beings, jobs < 1 ? 1 : jobs > search_jobs_max ? search_jobs_max : jobs};
}

// Job k of the plan: the searches of its range of slots.
void search_job(void* context, std::uint32_t k) noexcept;

// The built-in turn of the being in slot index, its partner search (should
// it seek) carried on from `search` up to the beings of now.
void behaviour_turn(sim_group& group, std::uint32_t index, partner_search search) noexcept;

}  // namespace

std::int32_t awake_level(const sim_group& group, std::uint32_t index) noexcept {
    const land_state& land = *group.land;
    const being& b = group.beings[index];
    const std::uint32_t hour_part = land.time >> 5u;
    if (hour_part >= 11 && hour_part <= 36) return 2;  // day: minutes 352..1183
    if (world_height(land, b.location_x, b.location_y) < 128) return 2;
    if (b.energy < hungry_below) return 1;
    if (b.speed > 0) return 1;
    return 0;
}

std::uint8_t turn_toward(std::int32_t dx, std::int32_t dy, std::uint8_t facing, std::uint8_t first_step) noexcept {
    std::uint8_t best = facing;
    std::int32_t best_score = facing_score(best, dx, dy);
    for (std::size_t k = first_step; k < turn_steps.size(); ++k) {
        const std::uint8_t step = turn_steps[k];
        // The + side first; only a strictly better score replaces the best.
        const auto plus = static_cast<std::uint8_t>(best + step);
        const std::int32_t plus_score = facing_score(plus, dx, dy);
        if (plus_score > best_score) {
            best = plus;
            best_score = plus_score;
            continue;
        }
        const auto minus = static_cast<std::uint8_t>(best - step);
        const std::int32_t minus_score = facing_score(minus, dx, dy);
        if (minus_score > best_score) {
            best = minus;
            best_score = minus_score;
        }
    }
    return best;
}

std::int32_t line_of_sight(const sim_group& group, std::uint32_t index, std::uint16_t target_x,
                           std::uint16_t target_y) noexcept {
    const land_state& land = *group.land;
    const being& b = group.beings[index];
    std::int32_t bx = b.location_x;
    std::int32_t by = b.location_y;
    std::int32_t dx = std::int32_t{target_x} - bx;
    std::int32_t dy = std::int32_t{target_y} - by;
    if (dx == 0 && dy == 0) return 1;
    if (behind(sight_facing_x(b.facing), sight_facing_y(b.facing), dx, dy)) return 0;

    // From here in cells.
    bx = floor_shift(bx, 6);
    by = floor_shift(by, 6);
    dx = floor_shift(dx, 6);
    dy = floor_shift(dy, 6);
    if (dx == 0 && dy == 0) return 1;

    const std::int32_t h0 = surface(cell_height(land, bx, by));
    const std::int32_t h1 = surface(cell_height(land, bx + dx, by + dy));
    const std::int32_t rise = h1 - h0;
    // |dx|, |dy| <= 1023 and |rise| <= 127, so none of these overflow.
    const std::int32_t d2 = dx * dx + dy * dy;
    sight_line line{};
    line.slope_x = trunc_div(dx * 512 * rise, d2);
    line.slope_y = trunc_div(dy * 512 * rise, d2);
    line.offset = (h0 + 3) - floor_shift(bx * line.slope_x + by * line.slope_y, 9);
    line.land = &land;
    const point_visitor visitor{sight_blocked, &line};
    return line_walk(bx, by, dx, dy, visitor) ? 0 : 1;
}

void being_behaviour(sim_group& group, std::uint32_t index) noexcept { behaviour_turn(group, index, search_start); }

namespace {

void behaviour_turn(sim_group& group, std::uint32_t index, partner_search search) noexcept {
    const land_state& land = *group.land;
    being& self = group.beings[index];
    const std::int32_t x = self.location_x;
    const std::int32_t y = self.location_y;
    const std::int32_t s0 = self.speed;
    std::int32_t e = self.energy;
    std::uint8_t f = self.facing;
    const std::int32_t day = land.date[0];
    const std::uint32_t n = group.number_beings;  // the partner search sees the beings of now

    const std::int32_t cx = floor_shift(x, 6);
    const std::int32_t cy = floor_shift(y, 6);
    const std::int32_t z = cell_height(land, cx, cy);
    const bool water = z < 128;
    bool hungry = e < hungry_below;
    const std::int32_t level = awake_level(group, index);

    // Downhill is positive; the speed target is 17 on flat ground.
    const std::int32_t fx = facing_x(f);
    const std::int32_t fy = facing_y(f);
    const std::int32_t z_east = cell_height(land, cx + 1, cy);
    const std::int32_t z_south = cell_height(land, cx, cy + 1);
    const std::int32_t slope = trunc_div(floor_shift((z - z_east) * fx + (z - z_south) * fy, 5), 3);
    std::int32_t target = floor_shift(slope + 280, 4);

    if (s0 == 0 && level != 0 && !water) hungry = e < eat_until;

    std::uint8_t flags = 0;
    if (level != 0) flags |= state_awake;
    if (hungry) flags |= state_hungry;
    if (water) flags |= state_swimming;
    if (s0 != 0) flags |= state_moving;

    // Look ahead about 210 world units.
    if (land_ahead(land, x, y, f)) {
        search_partners(group, index, n, search);
        const std::uint32_t best = search.best;
        const std::uint32_t partner = search.partner;
        if (partner == no_partner) {
            self.speaking = 0;
        } else {
            const being& mate = group.beings[partner];
            f = turn_toward(std::int32_t{mate.location_x} - x, std::int32_t{mate.location_y} - y, f, seek_first_step);
            // Within one world unit on each axis, and more than 30 days old
            // (day numbers compared without regard to the century).
            if (being_female(self.genetics) && best < 3 && std::int32_t{self.date_of_birth} + mating_age_days < day) {
                (void)being_birth(group, index, mate.genetics);
                flags |= state_reproducing;
            }
            self.speaking = 1;
            flags |= state_speaking;
        }
    } else {
        // Wander: four turns of 5, 4, 3, 2 towards the higher of the two
        // points 210 units away (a tie turns by +k).
        for (std::int32_t k = 5; k >= 2; --k) {
            const auto a = static_cast<std::uint8_t>(f + k);
            const auto b = static_cast<std::uint8_t>(f - k);
            const std::int32_t ha = world_height(land, x + floor_shift(cosine_of(a), 7), y + floor_shift(sine_of(a), 7));
            const std::int32_t hb = world_height(land, x + floor_shift(cosine_of(b), 7), y + floor_shift(sine_of(b), 7));
            f = hb > ha ? b : a;
        }
        target = floor_shift(target, 1);
    }

    if (hungry && !water && s0 == 0) {
        e += eat_gain;
        flags |= state_eating;
    }

    if (target > top_speed) target = top_speed;
    if (target < 0) target = 0;
    if (water) target = swim_speed;
    // A hungry swimmer slows as its energy falls; a hungry being on land, or
    // any being awake at night on land, comes to a stop.
    if (level != 2 || hungry) target = water ? floor_shift(e, 7) : 0;

    // Up by at most 1 a cycle, down by at most 3.
    std::int32_t s = s0;
    if (target > s0) {
        s = s0 + 1;
    } else {
        for (int k = 0; k < 3; ++k)
            if (target < s) s -= 1;
    }

    // The facing drifts by the brain's central cell, or by the being's own
    // generator when it has no brain (the birth above may have moved its seed).
    std::uint8_t v = 0;
    if (self.brain != no_brain)
        v = static_cast<std::uint8_t>(brain_cell(group, self.brain, brain_wobble_cell) >> 5);
    else
        v = static_cast<std::uint8_t>(random16(self.seed) & 7u);
    f = static_cast<std::uint8_t>(f + wobble(v));

    self.facing = f;
    self.energy = static_cast<std::uint16_t>(e);
    self.speed = static_cast<std::uint8_t>(s);
    self.state = flags;
}

}  // namespace

namespace {

void search_job(void* context, std::uint32_t k) noexcept {
    const search_plan& plan = *static_cast<const search_plan*>(context);
    const sim_group& group = *plan.group;
    const std::uint32_t first = k * plan.searched / plan.jobs;
    const std::uint32_t last = (k + 1) * plan.searched / plan.jobs;
    for (std::uint32_t i = first; i < last; ++i) {
        partner_search& search = search_table[i];
        search = search_start;
        const being& b = group.beings[i];
        // Only a being whose turn will seek: awake and with land ahead. Both
        // depend on its own fields, which change only in its own turn.
        if (awake_level(group, i) != 0 && land_ahead(*group.land, b.location_x, b.location_y, b.facing))
            search_partners(group, i, plan.searched, search);
    }
}

}  // namespace

void behaviour_pass(sim_group& group, behaviour_program program) noexcept {
    search_plan plan = plan_searches(group, program.turn != nullptr);
    pool_run(plan.jobs, search_job, &plan);
    // number_beings is read again at every step: a child born in this pass
    // gets its turn in it too.
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        if (awake_level(group, i) == 0) {
            group.beings[i].state = 0;
            continue;
        }
        // The first failing turn ends the program's turns for the pass; this
        // being and every later one then run the built-in behaviour.
        if (program.turn && program.turn(program.context, group, i) == 0) continue;
        program.turn = nullptr;
        behaviour_turn(group, i, i < plan.searched ? search_table[i] : search_start);
    }
}
