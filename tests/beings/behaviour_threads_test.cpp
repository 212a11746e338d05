// The behaviour pass, its partner searches made ahead on the worker threads,
// leaves every being byte for byte as turns taken one after the other that
// each search for themselves: in a busy world of mixed sexes by day, where
// females give birth in the pass and later searches run on over the newborns.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "beings/behaviour.h"
#include "beings/birth.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"
#include "slot_bytes.h"
#include "world_fixture.h"

namespace {

// ThreadSanitizer watches every byte the brain kernel of each cycle touches,
// so its run is short; the other checked builds run a middling one.
#if defined(__SANITIZE_THREAD__)
constexpr int checked_cycles = 6;
#elif defined(__SANITIZE_ADDRESS__) || !defined(NDEBUG)
constexpr int checked_cycles = 40;
#else
constexpr int checked_cycles = 300;
#endif

// Every slot's stored block, brain reference and state, then number_beings.
std::vector<std::uint8_t> beings_bytes(const sim_group& g) {
    std::vector<std::uint8_t> out;
    append_slot_bytes(out, g);
    for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(g.number_beings >> (8 * k)));
    return out;
}

// The pass as one thread takes it: the turns in slot order, number_beings
// read again at every step, each awake being searching from slot 0 itself.
void serial_pass(sim_group& g) {
    for (std::uint32_t i = 0; i < g.number_beings; ++i) {
        if (awake_level(g, i) == 0)
            g.beings[i].state = 0;
        else
            being_behaviour(g, i);
    }
}

// What one checked pass showed: whether a birth took place in it, and how
// many beings after the first mother (so after the first newborn) found a
// partner, their searches having run on over the newborns.
struct pass_story {
    bool births = false;
    std::uint32_t searches_over_newborns = 0;
};

pass_story story_of(const sim_group& g, std::uint32_t beings_before) {
    pass_story s;
    s.births = g.number_beings > beings_before;
    if (!s.births) return s;
    std::uint32_t mother = 0;
    while (!(g.beings[mother].state & state_reproducing)) ++mother;
    for (std::uint32_t i = mother + 1; i < beings_before; ++i)
        if (g.beings[i].state & state_speaking) ++s.searches_over_newborns;
    return s;
}

TEST(BehaviourThreads, PassMatchesSerialTurnsOnAnyThreadCount) {
    for (const std::uint32_t threads : {1u, 2u, 7u}) {
        SCOPED_TRACE(threads);
        sim_threads_set(threads);
        ASSERT_NE(sim_init(2, 0x0B5E55ED, arena_land_offset, arena_scratch_offset), nullptr);
        sim_group& g = sim_group_get();
        std::uint16_t r = 1;
        while (g.number_beings < 90) being_birth(g, 0, -std::int32_t{r++});
        // Grown founders by day; every third founder gets a mate of the
        // other sex standing on her very spot, so births start at once.
        g.land->time = 400;
        g.land->date[0] = static_cast<std::uint16_t>(g.land->date[0] + 100);
        for (std::uint32_t i = 0; i + 1 < g.number_beings; i += 3) {
            g.beings[i].genetics = static_cast<std::uint16_t>(g.beings[i].genetics | 3u);
            g.beings[i + 1].genetics = static_cast<std::uint16_t>((g.beings[i + 1].genetics & 0xFFFCu) | 2u);
            g.beings[i + 1].location_x = g.beings[i].location_x;
            g.beings[i + 1].location_y = g.beings[i].location_y;
        }

        std::vector<being> start(g.max_beings);
        int birth_passes = 0;
        std::uint32_t searches_over_newborns = 0;
        for (int k = 0; k < checked_cycles; ++k) {
            const std::uint32_t beings_before = g.number_beings;
            std::copy(g.beings, g.beings + g.max_beings, start.begin());
            serial_pass(g);
            const std::vector<std::uint8_t> serial = beings_bytes(g);

            std::copy(start.begin(), start.end(), g.beings);
            g.number_beings = beings_before;
            behaviour_pass(g);
            ASSERT_EQ(beings_bytes(g), serial) << "cycle " << k;
            const pass_story s = story_of(g, beings_before);
            birth_passes += s.births ? 1 : 0;
            searches_over_newborns += s.searches_over_newborns;

            // On to the next cycle; it runs its own pass from the same start.
            std::copy(start.begin(), start.end(), g.beings);
            g.number_beings = beings_before;
            g.clock_ticks = static_cast<std::uint32_t>(k * 7);
            sim_cycle(g);
        }
        EXPECT_GT(birth_passes, 0);
        EXPECT_GT(searches_over_newborns, 0u);
        arena_release();
    }
    sim_threads_set(0);
}

// A hand-made group with more beings than any arena holds takes every turn's
// search at the turn, with the same result.
TEST(BehaviourThreads, GroupLargerThanAnyArenaSearchesAtEachTurn) {
    sim_threads_set(4);
    test_world w(240);
    w.land().date[0] = 400;
    random_seed place{{0x2468, 0x1357}};
    while (w.group.number_beings < 230) {
        const auto x = static_cast<std::uint16_t>(4000 + (random16(place) & 1023u));
        const auto y = static_cast<std::uint16_t>(4000 + (random16(place) & 1023u));
        const std::uint16_t sex = (w.group.number_beings % 3 == 0) ? 3 : 2;
        w.add(x, y, sex, static_cast<std::uint8_t>(random16(place)));
        if (sex == 3) w.add(x, y, 2, static_cast<std::uint8_t>(random16(place)));
    }
    const std::uint32_t placed = w.group.number_beings;
    const std::vector<being> start = w.slots;
    serial_pass(w.group);
    const std::vector<std::uint8_t> serial = beings_bytes(w.group);
    EXPECT_GT(w.group.number_beings, placed);  // births took place

    w.slots = start;
    w.group.beings = w.slots.data();
    w.group.number_beings = placed;
    behaviour_pass(w.group);
    EXPECT_EQ(beings_bytes(w.group), serial);
    sim_threads_set(0);
}

}  // namespace
