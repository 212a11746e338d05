// The brain pass of a real arena world (151 slots: nine groups of 16 lanes
// and one of 7) against the rule applied one being at a time with the plain
// brain_step: blocks moved around by removal, skip and zero triples, large
// constants, beings without a brain, the three modes, day and night, on one
// thread and on seven.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "beings/birth.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "core/random.h"
#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "sim/sim_init.h"

namespace {

using block = std::array<std::uint8_t, brain_bytes>;

struct pass_image {
    std::vector<block> blocks;
    std::vector<random_seed> seeds;
};

pass_image take(const sim_group& g) {
    pass_image im;
    im.blocks.resize(g.max_beings);
    for (std::uint32_t b = 0; b < g.max_beings; ++b) brain_block_copy(g, static_cast<brain_ref>(b), im.blocks[b]);
    for (std::uint32_t i = 0; i < g.number_beings; ++i) im.seeds.push_back(g.beings[i].seed);
    return im;
}

// The pass as the rule states it, on a copy of the world's blocks and seeds.
void rule_pass(const sim_group& g, pass_image& im) {
    for (std::uint32_t i = 0; i < g.number_beings; ++i) {
        std::uint16_t t[3];
        brain_triple(g, i, t);
        if (t[0] == 0 && t[1] == 1024 && t[2] == 0) continue;
        const std::uint16_t where = random16(im.seeds[i]);
        const brain_ref ref = g.beings[i].brain;
        if (ref == no_brain) continue;
        const auto what = static_cast<std::uint8_t>(random16(im.seeds[i]) & 255u);
        im.blocks[ref][where & 32767u] = what;
        brain_step(im.blocks[ref], t);
    }
}

// A full world whose blocks no longer follow the slots, with random brains.
sim_group& shuffled_full_world() {
    sim_group& g = sim_group_get();
    std::uint16_t r = 1;
    while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{r++});
    for (std::uint32_t i = 0; i < g.number_beings; i += 3) g.beings[i].energy = 0;
    remove_dead_beings(g);
    while (g.number_beings < g.max_beings - 1) being_birth(g, 0, -std::int32_t{r++});
    random_seed fill{{0x2468, 0x1357}};
    block bytes{};
    for (std::uint32_t b = 0; b < g.max_beings; ++b) {
        for (auto& v : bytes) v = static_cast<std::uint8_t>(random16(fill));
        brain_block_load(g, static_cast<brain_ref>(b), bytes);
    }
    const std::uint16_t special[][6] = {
        {0, 1024, 0, 0, 1024, 0},                    // skipped awake and asleep
        {0, 0, 0, 0, 0, 0},                          // a being born without a brain
        {65535, 65535, 65535, 65535, 65535, 65535},  // the largest constants
        {0, 0, 1024, 40000, 3, 65000},
    };
    for (std::uint32_t k = 0; k < 4; ++k)
        for (int c = 0; c < 6; ++c) g.beings[10 + 31 * k].brain_constants[c] = special[k][c];
    // Two beings without a brain (as loaded into a slot left without one):
    // each still draws, and the blocks they leave are stepped by no one.
    g.beings[77].brain = no_brain;
    g.beings[149].brain = no_brain;
    return g;
}

TEST(BrainPassLanes, MatchesTheRuleBeingByBeing) {
    ASSERT_NE(sim_init(2, 0xC0FFEE, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = shuffled_full_world();
    ASSERT_EQ(g.max_beings, 151u);
    ASSERT_EQ(g.number_beings, 150u);
    std::uint32_t moved = 0;
    for (std::uint32_t i = 0; i < g.number_beings; ++i) moved += g.beings[i].brain != i;
    ASSERT_GT(moved, 0u);

    struct pass_case {
        std::uint32_t threads;
        std::uint8_t mode;
        std::uint16_t time;
    };
    const pass_case cases[] = {{1, 3, 600}, {7, 3, 600}, {7, 3, 0}, {1, 1, 0}, {7, 2, 600}, {2, 3, 1439}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, mode " << int{c.mode} << ", time " << c.time);
        sim_threads_set(c.threads);
        set_brain_mode(c.mode);
        g.land->time = c.time;
        pass_image expected = take(g);
        rule_pass(g, expected);
        brain_pass(g);
        const pass_image actual = take(g);
        for (std::uint32_t b = 0; b < g.max_beings; ++b)
            ASSERT_TRUE(actual.blocks[b] == expected.blocks[b]) << "block " << b;
        for (std::uint32_t i = 0; i < g.number_beings; ++i) {
            ASSERT_EQ(actual.seeds[i].word[0], expected.seeds[i].word[0]) << "being " << i;
            ASSERT_EQ(actual.seeds[i].word[1], expected.seeds[i].word[1]) << "being " << i;
        }
    }
    set_brain_mode(3);
    sim_threads_set(0);
    arena_release();
}

// Two living beings that refer to one block (which removal never leaves)
// still get the rule's result: each pokes and steps the block in turn.
TEST(BrainPassLanes, SharedBlockFallsBackToTheRule) {
    ASSERT_NE(sim_init(2, 4321, arena_land_offset, arena_scratch_offset), nullptr);
    sim_group& g = sim_group_get();
    g.land->time = 600;
    g.beings[3].brain = g.beings[1].brain;
    pass_image expected = take(g);
    rule_pass(g, expected);
    brain_pass(g);
    const pass_image actual = take(g);
    EXPECT_TRUE(actual.blocks == expected.blocks);
    for (std::uint32_t i = 0; i < g.number_beings; ++i) EXPECT_EQ(actual.seeds[i].word[1], expected.seeds[i].word[1]);
    arena_release();
}

}  // namespace
