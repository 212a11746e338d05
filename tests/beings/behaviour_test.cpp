// The behaviour pass and the built-in behaviour: the awake test, turning,
// wobble, line of sight, seeking and mating, wandering, eating and speed.
#include <gtest/gtest.h>

#include <random>

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "world_fixture.h"

namespace {

TEST(AwakeLevel, FollowsTheTimeOfDayThenWaterEnergyAndSpeed) {
    struct awake_case {
        std::uint16_t time;
        std::uint8_t height;
        std::uint16_t energy;
        std::uint8_t speed;
        std::int32_t level;
    };
    const awake_case cases[] = {
        {351, 200, 2000, 0, 0}, {352, 200, 2000, 0, 2}, {1183, 200, 2000, 0, 2}, {1184, 200, 2000, 0, 0},
        {0, 200, 2000, 0, 0},   {0, 127, 2000, 0, 2},   {0, 128, 2000, 0, 0},    {0, 200, 1279, 0, 1},
        {0, 200, 1280, 0, 0},   {0, 200, 2000, 1, 1},   {600, 50, 0, 0, 2},
    };
    for (const auto& c : cases) {
        test_world w(4, c.height);
        w.land().time = c.time;
        w.add(cell_middle(40), cell_middle(40), 2, 0, c.energy, c.speed);
        EXPECT_EQ(awake_level(w.group, 0), c.level) << "time " << c.time << " height " << int{c.height};
    }
}

TEST(AwakeLevel, ReadsTheCellModulo256) {
    test_world w(4, 200);
    w.land().time = 0;
    w.set_cell(2, 3, 50);
    w.add(static_cast<std::uint16_t>(256 * 64 + 2 * 64), static_cast<std::uint16_t>(3 * 64), 2, 0, 2000);
    EXPECT_EQ(awake_level(w.group, 0), 2);
}

TEST(Wobble, HalvesAndNegatesOddValues) {
    const std::int32_t expected[8] = {0, 0, 1, -1, 2, -2, 3, -3};
    for (std::uint8_t v = 0; v < 8; ++v) EXPECT_EQ(wobble(v), expected[v]);
}

TEST(TurnToward, StepsTowardsTheTargetPlusSideFirst) {
    struct turn_case {
        std::int32_t dx, dy;
        std::uint8_t facing, first_step, result;
    };
    const turn_case cases[] = {
        {0, 100, 0, 3, 7},      // steps 4, 2, 1 towards +y
        {0, -100, 0, 3, 249},   // and towards -y
        {0, 100, 0, 0, 47},     // all six steps
        {100, 0, 0, 3, 0},      // already pointing at it: stays
        {0, 100, 64, 3, 64},
        {-100, 0, 0, 3, 7},     // straight behind: + side wins the tie
        {0, 0, 17, 0, 17},      // every score 0: nothing strictly better
        {0, 100, 0, 6, 0},      // no step entries left
        {5000, 5000, 250, 3, 1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(turn_toward(c.dx, c.dy, c.facing, c.first_step), c.result)
            << c.dx << "," << c.dy << " from " << int{c.facing};
}

TEST(LineOfSight, TenUnitsAheadIsAlwaysVisibleTenBehindIsNot) {
    test_world w(4, 200);
    random_seed seed{{7, 7}};
    for (auto& h : w.land().topography) h = static_cast<std::uint8_t>(random16(seed));
    being& b = w.add(cell_middle(100), cell_middle(100));
    for (int f = 0; f < 256; ++f) {
        b.facing = static_cast<std::uint8_t>(f);
        EXPECT_EQ(line_of_sight(w.group, 0, b.location_x + 10, b.location_y), 1) << f;
        EXPECT_EQ(line_of_sight(w.group, 0, b.location_x, b.location_y), 1) << f;
    }
    b.facing = 0;
    EXPECT_EQ(line_of_sight(w.group, 0, b.location_x - 10, b.location_y), 0);
}

TEST(LineOfSight, GroundAboveTheSightLineBlocksIt) {
    test_world w(4, 130);
    w.add(cell_middle(10), cell_middle(10));  // facing +x
    const auto target_x = cell_middle(20);
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(10)), 1);
    w.set_cell(15, 10, 250);
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(10)), 0);
    // A target on a hill is seen over the lower ground between.
    w.set_cell(15, 10, 130);
    w.set_cell(20, 10, 240);
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(10)), 1);
    // Water counts as its surface: a sea between two shores blocks nothing.
    for (int c = 11; c < 20; ++c) w.set_cell(c, 10, 20);
    w.set_cell(20, 10, 128);
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(10)), 1);
}

TEST(LineOfSight, UsesPlainDifferencesAndReadsCellsModulo256) {
    test_world w(4, 130);
    being& b = w.add(cell_middle(2), cell_middle(50));
    // Cell 253 is 251 cells towards +x: no wrap across the edge.
    b.facing = 128;
    EXPECT_EQ(line_of_sight(w.group, 0, cell_middle(253), cell_middle(50)), 0);
    b.facing = 0;
    EXPECT_EQ(line_of_sight(w.group, 0, cell_middle(253), cell_middle(50)), 1);
    w.set_cell(200, 50, 250);
    EXPECT_EQ(line_of_sight(w.group, 0, cell_middle(253), cell_middle(50)), 0);
    // Past the map's east edge (x up to 65535 from a file) the walk's cells
    // 258..266 are read as 2..10.
    w.set_cell(200, 50, 130);
    b.location_x = static_cast<std::uint16_t>(256 * 64 + cell_middle(2));
    const auto target_x = static_cast<std::uint16_t>(256 * 64 + cell_middle(10));
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(50)), 1);
    w.set_cell(6, 50, 250);
    EXPECT_EQ(line_of_sight(w.group, 0, target_x, cell_middle(50)), 0);
}

// A female (slot 0) and a male (slot 1) on flat land by day, she old enough.
struct mating_world : test_world {
    mating_world() : test_world(8, 200) {
        land().date[0] = 100;
        add(cell_middle(60), cell_middle(60), 3);
        add(cell_middle(60), cell_middle(60), 2);
    }
};

TEST(Behaviour, AFemaleBesideAVisibleMaleGivesBirth) {
    mating_world w;
    being_behaviour(w.group, 0);
    ASSERT_EQ(w.group.number_beings, 3u);
    EXPECT_EQ(w.slots[2].location_x, w.slots[0].location_x);
    EXPECT_EQ(w.slots[0].state, state_awake | state_speaking | state_reproducing);
    EXPECT_EQ(w.slots[0].speaking, 1);
    // The male speaks too, but gives no birth.
    being_behaviour(w.group, 1);
    EXPECT_EQ(w.group.number_beings, 3u);
    EXPECT_EQ(w.slots[1].state, state_awake | state_speaking);
}

TEST(Behaviour, MatingNeedsASquaredDistanceBelowThree) {
    struct offset_case {
        std::uint16_t dx, dy;
        bool birth;
    };
    const offset_case cases[] = {{0, 0, true}, {1, 0, true}, {1, 1, true}, {0, 2, false}, {1, 2, false}};
    for (const auto& c : cases) {
        mating_world w;
        w.slots[0].location_x = 1024;
        w.slots[0].location_y = 1024;
        w.slots[1].location_x = static_cast<std::uint16_t>(1024 + c.dx);
        w.slots[1].location_y = static_cast<std::uint16_t>(1024 + c.dy);
        being_behaviour(w.group, 0);
        EXPECT_EQ(w.group.number_beings, c.birth ? 3u : 2u) << c.dx << "," << c.dy;
        EXPECT_TRUE(w.slots[0].state & state_speaking);
    }
}

TEST(Behaviour, MatingAgeComparesDayNumbers) {
    struct age_case {
        std::uint16_t born, day;
        bool birth;
    };
    const age_case cases[] = {{70, 100, false}, {69, 100, true}, {36370, 36399, false}, {1000, 1030, false},
                              {1000, 1031, true}};
    for (const auto& c : cases) {
        mating_world w;
        w.slots[0].date_of_birth = c.born;
        w.land().date[0] = c.day;
        being_behaviour(w.group, 0);
        EXPECT_EQ(w.group.number_beings, c.birth ? 3u : 2u) << c.born << " on " << c.day;
    }
}

TEST(Behaviour, SexGenesZeroAndTwoCountAsDifferent) {
    mating_world w;
    w.slots[0].genetics = 0;
    being_behaviour(w.group, 0);
    EXPECT_EQ(w.group.number_beings, 2u);
    EXPECT_EQ(w.slots[0].state, state_awake | state_speaking);
    // Equal sex genes never pair.
    w.slots[0].genetics = 2;
    being_behaviour(w.group, 0);
    EXPECT_EQ(w.slots[0].speaking, 0);
    EXPECT_EQ(w.slots[0].state, state_awake | state_moving);  // speed 1 from the last turn
}

TEST(Behaviour, AFullArrayStillShowsReproducing) {
    mating_world w;
    while (w.group.number_beings < w.group.max_beings - 1) w.add(cell_middle(200), cell_middle(200), 3);
    being_behaviour(w.group, 0);
    EXPECT_EQ(w.group.number_beings, w.group.max_beings - 1);
    EXPECT_EQ(w.slots[0].state, state_awake | state_speaking | state_reproducing);
}

TEST(Behaviour, ThePartnerIsTheNearestVisibleOne) {
    // She faces +x; a male 3 cells behind her is nearer than one 10 cells
    // ahead, but only the one ahead is visible: she turns towards it.
    test_world w(8, 200);
    w.add(cell_middle(50), cell_middle(50), 3, 0);
    w.add(cell_middle(47), cell_middle(50), 2);
    w.add(cell_middle(53), cell_middle(60), 2);
    being_behaviour(w.group, 0);
    EXPECT_EQ(w.slots[0].facing, turn_toward(3 * 64, 10 * 64, 0, 3));  // brain zero: no wobble
    EXPECT_EQ(w.slots[0].speaking, 1);
}

// The partner as the rule finds it: every slot in order, the sight test
// made for each candidate nearer than the best so far.
constexpr std::uint32_t rule_no_partner = 0xFFFFFFFFu;
std::uint32_t rule_partner(const sim_group& group, std::uint32_t index) {
    const being& self = group.beings[index];
    std::uint32_t best = 0xFFFFFFFFu;
    std::uint32_t partner = rule_no_partner;
    for (std::uint32_t j = 0; j < group.number_beings; ++j) {
        const being& other = group.beings[j];
        if (j == index || (other.genetics & 3u) == (self.genetics & 3u)) continue;
        const auto ddx = static_cast<std::uint32_t>(std::int32_t{self.location_x} - other.location_x);
        const auto ddy = static_cast<std::uint32_t>(std::int32_t{self.location_y} - other.location_y);
        const std::uint32_t d2 = ddx * ddx + ddy * ddy;
        if (d2 < best && line_of_sight(group, index, other.location_x, other.location_y) == 1) {
            best = d2;
            partner = j;
        }
    }
    return partner;
}

TEST(Behaviour, PartnerChoiceFollowsTheRuleOnRoughLand) {
    // Rough land (sight often blocked), beings crowded enough for many
    // candidates, equal distances among them, all of one age so none mates.
    std::mt19937 rng(2026);
    std::uint32_t found = 0;
    std::uint32_t none = 0;
    for (int world = 0; world < 60; ++world) {
        test_world w(48, 200);
        for (std::int32_t cy = 80; cy < 120; ++cy)
            for (std::int32_t cx = 80; cx < 120; ++cx) w.set_cell(cx, cy, static_cast<std::uint8_t>(128 + rng() % 128));
        for (int k = 0; k < 48; ++k) {
            // Every other one in the middle of a cell of a small square, so
            // that many distances tie.
            const bool on_grid = k % 2 == 0;
            const auto x = static_cast<std::uint16_t>(on_grid ? cell_middle(96 + rng() % 8) : 90 * 64 + rng() % 1280);
            const auto y = static_cast<std::uint16_t>(on_grid ? cell_middle(96 + rng() % 8) : 90 * 64 + rng() % 1280);
            being& b = w.add(x, y, static_cast<std::uint16_t>(rng() % 4), static_cast<std::uint8_t>(rng()));
            b.date_of_birth = w.land().date[0];
        }
        for (std::uint32_t i = 0; i < w.group.number_beings; ++i) {
            const being before = w.slots[i];
            const std::uint32_t partner = rule_partner(w.group, i);
            being_behaviour(w.group, i);
            SCOPED_TRACE(testing::Message() << "world " << world << " being " << i);
            if (partner == rule_no_partner) {
                ++none;
                EXPECT_EQ(w.slots[i].speaking, 0);
                continue;
            }
            ++found;
            const being& mate = w.slots[partner];
            EXPECT_EQ(w.slots[i].speaking, 1);
            // Brains are zero, so the facing drifts by wobble(0) = 0.
            EXPECT_EQ(w.slots[i].facing, turn_toward(std::int32_t{mate.location_x} - before.location_x,
                                                     std::int32_t{mate.location_y} - before.location_y, before.facing, 3));
        }
    }
    // Both outcomes occur often in these worlds.
    EXPECT_GT(found, 500u);
    EXPECT_GT(none, 500u);
}

TEST(Behaviour, ASwimmerWandersNeverEatsAndTargetsTwelve) {
    test_world w(4, 50);
    being& b = w.add(cell_middle(10), cell_middle(10), 3, 0, 3000, 0);
    b.speaking = 1;
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.energy, 3000);
    EXPECT_EQ(b.speed, 1);
    EXPECT_EQ(b.state, state_awake | state_swimming);
    EXPECT_EQ(b.speaking, 1);           // wandering leaves it
    EXPECT_EQ(b.facing, 5 + 4 + 3 + 2);  // level water: every tie turns by +k

    // Hungry: the target is energy >> 7, here 7; speed falls by at most 3.
    b.energy = 1000;
    b.speed = 20;
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.speed, 17);
    EXPECT_EQ(b.energy, 1000);
    EXPECT_EQ(b.state, state_awake | state_swimming | state_hungry | state_moving);
    for (int k = 0; k < 5; ++k) being_behaviour(w.group, 0);
    EXPECT_EQ(b.speed, 7);
}

TEST(Behaviour, WanderingTurnsTowardsHigherGround) {
    // Shallower water north of row 10. From facing 250 the four turns go
    // -5 (north is higher), +4 (a tie), -3, +2 (a tie): 248. On level water
    // the same turns would all be ties: 250 + 14.
    test_world w(4, 50);
    for (int cy = 0; cy < 10; ++cy)
        for (int cx = 0; cx < 256; ++cx) w.set_cell(cx, cy, 120);
    being& b = w.add(cell_middle(10), cell_middle(10), 2, 250, 3000, 0);
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.facing, 248);
}

TEST(Behaviour, LandFacingWaterWandersWithAHalvedTarget) {
    // Land up to column 99, water from 100. A being in column 97 facing +x
    // looks 210 units ahead into water: the flat target 17 becomes 8.
    test_world w(4, 200);
    for (int cx = 100; cx < 256; ++cx)
        for (int cy = 0; cy < 256; ++cy) w.set_cell(cx, cy, 50);
    being& b = w.add(cell_middle(97), cell_middle(40), 2, 0, 3855, 8);
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.speed, 8);
    // Facing away from the water it seeks, with the full target.
    b.facing = 128;
    b.speed = 8;
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.speed, 9);
}

TEST(Behaviour, SpeedRisesByOneAndFallsByThree) {
    struct speed_case {
        std::uint8_t before, after;
    };
    const speed_case cases[] = {{0, 1}, {16, 17}, {17, 17}, {18, 17}, {30, 27}, {39, 36}};
    for (const auto& c : cases) {
        test_world w(4, 200);
        being& b = w.add(cell_middle(40), cell_middle(40), 2, 0, 3855, c.before);
        being_behaviour(w.group, 0);
        EXPECT_EQ(b.speed, c.after) << int{c.before};
    }
}

TEST(Behaviour, AHungryBeingStopsAndEatsOnLand) {
    test_world w(4, 200);
    // Stopped on land it eats until 3840.
    being& b = w.add(cell_middle(40), cell_middle(40), 2, 0, 3000, 0);
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.energy, 3240);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.state, state_awake | state_hungry | state_eating);
    b.energy = 3840;
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.energy, 3840);
    EXPECT_EQ(b.speed, 1);
    // Hungry while moving: it slows to a stop first, eating nothing.
    b.energy = 1000;
    b.speed = 5;
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.energy, 1000);
    EXPECT_EQ(b.speed, 2);
}

TEST(Behaviour, AwakeAtNightOnLandComesToAStop) {
    test_world w(4, 200);
    w.land().time = 0;
    being& b = w.add(cell_middle(40), cell_middle(40), 2, 0, 3000, 10);
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.speed, 7);
    EXPECT_EQ(b.state, state_awake | state_moving);
}

TEST(Behaviour, WobbleComesFromTheBrainOrTheGenerator) {
    test_world w(4, 200);
    being& b = w.add(cell_middle(40), cell_middle(40), 2, 10);
    const random_seed seed = b.seed;
    brain_cell_set(w.group, b.brain, brain_wobble_cell, 3 << 5);  // wobble(3) = -1
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.facing, 9);
    EXPECT_TRUE(same_seed(b.seed, seed));

    b.brain = no_brain;
    b.facing = 10;
    const std::uint16_t draw = draws_from(seed, 1)[0];
    being_behaviour(w.group, 0);
    EXPECT_EQ(b.facing, static_cast<std::uint8_t>(10 + wobble(draw & 7)));
    random_seed advanced = seed;
    skip_draws(advanced, 1);
    EXPECT_TRUE(same_seed(b.seed, advanced));
}

TEST(BehaviourPass, SleepersShowZeroAndANewbornGetsItsTurn) {
    mating_world w;
    w.add(cell_middle(120), cell_middle(120), 2, 0, 3000, 0);  // slot 2
    w.slots[2].state = 0x55;
    w.land().time = 0;
    // At night the sleeper (slot 2) stays asleep; the couple move, so they are awake.
    w.slots[0].speed = 1;
    w.slots[1].speed = 1;
    behaviour_pass(w.group);
    EXPECT_EQ(w.slots[2].state, 0);
    // Awake at night she still seeks and gives birth; the child, standing
    // still on land at night with full energy, sleeps in the same pass.
    ASSERT_EQ(w.group.number_beings, 4u);
    EXPECT_EQ(w.slots[3].state, 0);

    mating_world day;
    behaviour_pass(day.group);
    ASSERT_EQ(day.group.number_beings, 3u);
    EXPECT_TRUE(day.slots[2].state & state_awake);  // the newborn had its turn
}

}  // namespace
