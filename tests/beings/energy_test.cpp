// Energy and movement (the step, the edge wrap, the cost of effort, ageing,
// the sex ratio) and the removal of the dead with the brain references.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "beings/birth.h"
#include "beings/brain.h"
#include "beings/energy.h"
#include "core/error_list.h"
#include "world_fixture.h"

namespace {

// Runs energy_and_movement and remove_dead_beings on small hand-built worlds and reads the outcome
// straight from the being slots and the group. The first brings a dying being's energy to 0 but
// leaves its record in place; the second closes the gaps, so a slot index names the same being
// only until a removal. Table cases each build a fresh world, so no case inherits energy, seeds or
// selection from another. The removal tests rest on one rule: each slot owns exactly one brain
// block, before and after deaths. The error list outlives the worlds, so the last test clears it
// at both ends.
TEST(Movement, StepsAlongTheFacingAndSnapsToTheOppositeEdge) {
    struct move_case {
        std::uint16_t x, y;
        std::uint8_t facing, speed;
        std::uint16_t to_x, to_y;
    };
    // Locations run from 0 to 16383, and a step past one end lands on the opposite edge itself,
    // dropping the excess: 16380 + 27 = 16407 gives 0, not 23. The shift rounds downwards, so the
    // same speed goes one unit further towards minus: 39 * 840 = 32760, which >> 9 is 63, while
    // -32760 >> 9 is -64.
    const move_case cases[] = {
        {16380, 500, 0, 17, 0, 500},      // +27 would be 16407
        {10, 500, 128, 17, 16383, 500},   // -28 would be -18
        {8000, 8000, 0, 17, 8027, 8000},  // 14280 >> 9 = 27
        {8000, 8000, 128, 17, 7972, 8000},
        {8000, 8000, 0, 39, 8063, 8000},  // top speed: 63 towards +x ...
        {8000, 8000, 128, 39, 7936, 8000},  // ... and 64 towards -x
        {8000, 8000, 64, 17, 8000, 8027},
        {8000, 16370, 64, 17, 8000, 0},
        {8000, 8000, 0, 0, 8000, 8000},
    };
    for (const auto& c : cases) {
        test_world w(4, 200);
        w.add(c.x, c.y, 2, c.facing, 3000, c.speed);
        energy_and_movement(w.group);
        EXPECT_EQ(w.slots[0].location_x, c.to_x) << c.x << " facing " << int{c.facing};
        EXPECT_EQ(w.slots[0].location_y, c.to_y) << c.y << " facing " << int{c.facing};
    }
}

TEST(Movement, EnergyCostsOnFlatGround) {
    struct cost_case {
        std::uint8_t height, speed;
        std::uint16_t time;
        std::int32_t cost;
        bool asleep;
    };
    const cost_case cases[] = {
        {200, 0, 600, 1, false},  {60, 0, 600, 2, false}, {200, 17, 600, 6, false},
        {200, 39, 600, 31, false}, {200, 0, 100, 1, true}, {60, 0, 100, 2, false},  // water: awake at night
    };
    for (const auto& c : cases) {
        test_world w(4, c.height);
        w.land().time = c.time;
        // The land has one height throughout, so no slope enters the cost and the cases differ
        // only by height, speed and time of day.
        w.add(cell_middle(40), cell_middle(40), 2, 0, 3000, c.speed);
        energy_and_movement(w.group);
        EXPECT_EQ(w.slots[0].energy, 3000 - c.cost) << "height " << int{c.height} << " speed " << int{c.speed};
    }
}

TEST(Movement, DownhillCostsLessThanUphill) {
    // Heights fall by 4 a cell towards +x: 175 at cell 20.
    test_world w(4, 200);
    // The floor of 130 keeps the cast in range: from cell 64 on, 255 - 4 * cx is negative and
    // would wrap to a great height. The slope itself ends at cell 32, well beyond the beings at
    // cell 20.
    for (int cx = 0; cx < 256; ++cx)
        for (int cy = 0; cy < 256; ++cy) w.set_cell(cx, cy, static_cast<std::uint8_t>(std::max(130, 255 - 4 * cx)));
    // Height depends on cx alone, so the four rows differ only in facing and speed.
    w.add(cell_middle(20), cell_middle(40), 2, 0, 3000, 20);    // downhill: slope 35
    w.add(cell_middle(20), cell_middle(50), 2, 128, 3000, 20);  // uphill: slope -35
    w.add(cell_middle(20), cell_middle(60), 2, 0, 3000, 0);     // standing, facing downhill
    w.add(cell_middle(20), cell_middle(70), 2, 128, 3000, 0);   // standing, facing uphill
    energy_and_movement(w.group);
    // At equal speed the slope shifts the cost, 8 down against 10 up. The two standing beings both
    // lose 1, which shows that slope counts only for a being that moves.
    EXPECT_EQ(w.slots[0].energy, 3000 - 8);
    EXPECT_EQ(w.slots[1].energy, 3000 - 10);
    EXPECT_EQ(w.slots[2].energy, 2999);
    EXPECT_EQ(w.slots[3].energy, 2999);
}

TEST(Movement, EnergyOneInWaterDiesAndIsRemovedInTheSameCycle) {
    test_world w(4, 60);
    w.add(cell_middle(10), cell_middle(10), 2, 0, 1, 0);
    w.add(cell_middle(20), cell_middle(10), 3, 0, 500, 0);
    // Standing in water costs 2, so energy 1 would end at -1; it has to stop at 0, the value the
    // removal looks for.
    energy_and_movement(w.group);
    EXPECT_EQ(w.slots[0].energy, 0);
    EXPECT_EQ(w.group.ratio_female, 1u);  // only the living female is counted
    EXPECT_EQ(w.group.ratio_male, 0u);
    // Until this call the dead being still fills slot 0; afterwards the survivor, genetics 3, has
    // moved down into it.
    remove_dead_beings(w.group);
    ASSERT_EQ(w.group.number_beings, 1u);
    EXPECT_EQ(w.slots[0].genetics, 3);
}

TEST(Ageing, OnlyAtTimeZeroAndFromAgeThirty) {
    struct age_case {
        std::uint16_t born, day, time;
        random_seed seed;
        bool draws;
        std::int32_t loss;
    };
    // The ages fit years of 364 days: 11019 - 100 = 10919 gives 29, one day more gives 30. A birth
    // date later than today counts as the previous century: (10 - 36000) / 364 is -98, plus 100 is
    // 2. The loss falls when the draw is below age - 29, so only draw 0 at age 30, but draws 0 to
    // 43 at age 73.
    const age_case cases[] = {
        {100, 11019, 0, {{5, 0}}, false, 0},       // age 29: no draw
        {100, 11020, 0, {{5, 1}}, true, 0},        // age 30, draw 1: no loss
        {100, 11020, 0, {{5, 0}}, true, 2560},     // age 30, draw 0: loses 2560
        {100, 11020, 1, {{5, 0}}, false, 0},       // not the first minute of the day
        {36000, 10, 0, {{5, 0}}, false, 0},        // previous century: age 2
        {30000, 20000, 0, {{5, 43}}, true, 2560},  // -27 + 100 = 73: 43 < 44
        {30000, 20000, 0, {{5, 44}}, true, 0},
    };
    for (const auto& c : cases) {
        test_world w(4, 200);
        w.land().time = c.time;
        w.land().date[0] = c.day;
        being& b = w.add(cell_middle(40), cell_middle(40), 2, 0, 3000, 0);
        b.date_of_birth = c.born;
        // This replaces the seed that add() sets, so the case decides what the first draw yields.
        b.seed = c.seed;
        energy_and_movement(w.group);
        // An unchanged seed proves that no draw was made, which the energy alone cannot show: a
        // draw without loss costs the same as no draw.
        random_seed after = c.seed;
        if (c.draws) skip_draws(after, 1);
        EXPECT_TRUE(same_seed(b.seed, after)) << c.born << " on " << c.day;
        // The 1 is the ordinary cost of standing on flat ground; the loss of age comes on top of
        // it.
        EXPECT_EQ(b.energy, 3000 - 1 - c.loss) << c.born << " on " << c.day;
    }
    // The loss kills a being that had no more than 2560.
    test_world w(4, 200);
    w.land().time = 0;
    w.land().date[0] = 11020;
    // 2000 - 1 - 2560 is -561, so the energy must be held at 0 and not wrap.
    being& b = w.add(cell_middle(40), cell_middle(40), 2, 0, 2000, 0);
    b.date_of_birth = 100;
    b.seed = random_seed{{5, 0}};
    energy_and_movement(w.group);
    EXPECT_EQ(b.energy, 0);
}

TEST(SexRatio, LargerCountOverTheSmaller) {
    struct ratio_case {
        std::uint32_t females, males, ratio_female, ratio_male;
    };
    // The smaller side is 1 and the larger is the whole quotient: 7 over 3 gives 2, 9 over 2 gives
    // 4. A count of 0 is never a divisor: 0 and 5 give 0 and 1, and nobody alive gives 1 and 1.
    const ratio_case cases[] = {{7, 3, 2, 1}, {3, 7, 1, 2}, {0, 5, 0, 1}, {5, 0, 1, 0},
                                {0, 0, 1, 1}, {4, 4, 1, 1}, {9, 2, 4, 1}, {1, 6, 1, 6}};
    for (const auto& c : cases) {
        test_world w(20, 200);
        w.land().time = 600;
        for (std::uint32_t k = 0; k < c.females; ++k) w.add(100, 100, 3, 0, 1000);
        for (std::uint32_t k = 0; k < c.males; ++k) w.add(100, 100, 2, 0, 1000);
        // Standing costs 1, so energy 1 ends at 0 within the step. Were this female counted, the
        // case of 0 and 5 would come out as 1 and 5.
        w.add(100, 100, 3, 0, 1);  // dies this step: not counted
        w.add(100, 100, 0, 0, 1);
        energy_and_movement(w.group);
        EXPECT_EQ(w.group.ratio_female, c.ratio_female) << c.females << ":" << c.males;
        EXPECT_EQ(w.group.ratio_male, c.ratio_male) << c.females << ":" << c.males;
    }
}

// Four beings with energies; brain block i holds the byte i + 1 everywhere.
struct removal_world : test_world {
    explicit removal_world(std::initializer_list<std::uint16_t> energies) : test_world(8, 200) {
        std::uint16_t k = 0;
        for (const std::uint16_t e : energies) {
            being& b = add(static_cast<std::uint16_t>(1000 + k), 1000, 2, 0, e);
            // The starting slot serves as a name tag, since removal moves records to other slots.
            b.speaking = k;
            ++k;
        }
        std::array<std::uint8_t, brain_bytes> filled{};
        // All blocks are filled, also those of empty slots, so a block can be recognised by its
        // contents wherever its reference ends up.
        for (std::uint32_t i = 0; i < max_slots(); ++i) {
            filled.fill(static_cast<std::uint8_t>(i + 1));
            brain_block_load(group, static_cast<brain_ref>(i), filled);
        }
    }
    std::uint32_t max_slots() const { return group.max_beings; }
};

TEST(Removal, ClosesUpTheArrayAndFollowsTheSelection) {
    struct selection_case {
        std::int32_t before, after;
    };
    // Slots 1 and 3 survive and become 0 and 1, so a selected survivor keeps the selection: 3
    // becomes 1. A dead one, none (-1) or a slot past the living (7) falls back to 0.
    const selection_case cases[] = {{3, 1}, {2, 0}, {1, 0}, {0, 0}, {-1, 0}, {7, 0}};
    for (const auto& c : cases) {
        removal_world w({0, 100, 0, 100});
        w.group.selected_being = c.before;
        remove_dead_beings(w.group);
        ASSERT_EQ(w.group.number_beings, 2u);
        EXPECT_EQ(w.slots[0].speaking, 1);
        EXPECT_EQ(w.slots[1].speaking, 3);
        EXPECT_EQ(w.group.selected_being, c.after) << c.before;
    }
}

TEST(Removal, SurvivorsExchangeBrainReferencesSoNoBlockIsLost) {
    removal_world w({0, 100, 0, 100});
    remove_dead_beings(w.group);
    // Each survivor keeps its own brain block and its contents.
    EXPECT_EQ(w.slots[0].brain, 1);
    EXPECT_EQ(w.slots[1].brain, 3);
    EXPECT_EQ(brain_cell(w.group, w.slots[0].brain, 1234), 2);
    EXPECT_EQ(brain_cell(w.group, w.slots[1].brain, 1234), 4);
    // Every slot still owns exactly one block: the removed beings' blocks now
    // belong to the slots the survivors left.
    std::vector<brain_ref> refs;
    for (const being& b : w.slots) refs.push_back(b.brain);
    std::sort(refs.begin(), refs.end());
    // Sorted references equal to 0, 1, 2 and so on mean that none is lost and none is held twice.
    for (std::uint32_t i = 0; i < w.group.max_beings; ++i) EXPECT_EQ(refs[i], i);
    EXPECT_NE(w.slots[2].brain, no_brain);
    EXPECT_NE(w.slots[3].brain, no_brain);

    // A being born into a left slot has a brain, and inherits its block.
    w.add(500, 500, 0xFFFF);
    ASSERT_EQ(w.group.number_beings, 3u);
    // The being just added in slot 2 is the parent, and the child takes the next slot, 3, one that
    // a survivor left.
    being_birth(w.group, 2, 0);
    const being& born = w.slots[3];
    ASSERT_NE(born.brain, no_brain);
    EXPECT_EQ(born.brain_constants[0], 171);
    // The fill byte is still there, so a birth takes over the block as it stands and does not
    // clear it.
    EXPECT_EQ(brain_cell(w.group, born.brain, 0), born.brain + 1);
}

TEST(Removal, ManyCyclesOfDeathsNeverLeaveASlotWithoutABrain) {
    removal_world w({});
    random_seed seed{{3, 9}};
    // A single lost or doubled reference would persist through later rounds, so checking once
    // after the loop is enough.
    for (int round = 0; round < 200; ++round) {
        while (w.group.number_beings < w.group.max_beings - 1) w.add(100, 100, 2, 0, 100);
        for (std::uint32_t i = 0; i < w.group.number_beings; ++i)
            if (random16(seed) & 1) w.slots[i].energy = 0;
        remove_dead_beings(w.group);
    }
    std::vector<brain_ref> refs;
    for (const being& b : w.slots) refs.push_back(b.brain);
    std::sort(refs.begin(), refs.end());
    for (std::uint32_t i = 0; i < w.group.max_beings; ++i) EXPECT_EQ(refs[i], i);
}

TEST(Removal, TheLastDeathWhileSelectedIsReportedOnce) {
    // A null message empties the list, so the counts below start from 0 whatever ran before.
    error_add(nullptr);
    removal_world w({0, 0});
    w.group.selected_being = 1;
    remove_dead_beings(w.group);
    EXPECT_EQ(w.group.number_beings, 0u);
    EXPECT_EQ(w.group.selected_being, -1);
    ASSERT_EQ(error_list_get().error_count, 1);
    EXPECT_STREQ(error_list_get().error_lines[0], "No Apes remain start new run");
    // The first removal set the selection to -1, and that is what keeps this second one silent.
    remove_dead_beings(w.group);
    EXPECT_EQ(error_list_get().error_count, 1);
    EXPECT_EQ(w.group.selected_being, -1);

    // Deaths with nothing selected report nothing; a world without beings
    // selected at 0 (after a load) reports it at its first removal.
    removal_world unselected({0});
    unselected.group.selected_being = -1;
    remove_dead_beings(unselected.group);
    EXPECT_EQ(error_list_get().error_count, 1);
    // No being dies here: the report depends on the selection not being -1 while nobody is left.
    removal_world empty({});
    empty.group.selected_being = 0;
    remove_dead_beings(empty.group);
    EXPECT_EQ(empty.group.selected_being, -1);
    EXPECT_EQ(error_list_get().error_count, 2);
    error_add(nullptr);
}

}  // namespace
