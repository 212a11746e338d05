// Birth: the allele pick, the gene-by-gene crossing, the founder's draws and
// location search, the child's seed mixing and sex rule, the capacity rule,
// and what the new record holds.
#include <gtest/gtest.h>

#include <cstring>

#include "beings/birth.h"
#include "world_fixture.h"

namespace {

TEST(AllelePick, PureGenesMakeNoDrawMixedGenesTakeABitOfTheFirstDraw) {
    random_seed seed{{1, 0}};  // draws 0x0000, 0xD028, 0xD028, 0xB83C
    EXPECT_EQ(allele_pick(0, seed), 0);
    EXPECT_EQ(allele_pick(3, seed), 1);
    EXPECT_TRUE(same_seed(seed, random_seed{{1, 0}}));
    EXPECT_EQ(allele_pick(2, seed), 0);  // bit 8 of 0x0000
    EXPECT_EQ(allele_pick(1, seed), 1);  // bit 12 of 0xD028
    random_seed four_later{{1, 0}};
    skip_draws(four_later, 4);
    EXPECT_TRUE(same_seed(seed, four_later));
}

TEST(GeneticsCross, PureParentsGiveFixedGenesWithoutDraws) {
    struct cross_case {
        std::uint32_t mother, father, child;
    };
    const cross_case cases[] = {
        {0xFFFF, 0x0000, 0xAAAA}, {0x0000, 0xFFFF, 0xAAAA}, {0xFFFF, 0xFFFF, 0xFFFF},
        {0x0000, 0x0000, 0x0000}, {0xF0F0, 0xFF00, 0xFAA0}, {0x3FFFF, 0x10000, 0xAAAA},  // high bits ignored
    };
    for (const auto& c : cases) {
        random_seed seed{{0x1234, 0x5678}};
        EXPECT_EQ(genetics_cross(c.mother, c.father, seed), c.child) << std::hex << c.mother << " x " << c.father;
        EXPECT_TRUE(same_seed(seed, random_seed{{0x1234, 0x5678}}));
    }
}

TEST(GeneticsCross, DrawsAreTakenGeneByGeneFromGeneZero) {
    // Mother mixed at gene 0, father mixed at gene 1. Gene 0 takes the first
    // pair of draws (allele 0), gene 1 the second pair (allele 1): the child
    // has gene 0 = 0 and gene 1 = 2.
    random_seed seed{{1, 0}};
    EXPECT_EQ(genetics_cross(0x0002, 0x0008, seed), 0x0008);
}

TEST(GeneticsCross, NeverMakesTheValueOne) {
    random_seed seed{{0xBEEF, 0x0101}};
    for (int k = 0; k < 2000; ++k) {
        const std::uint16_t mother = random16(seed);
        const std::uint16_t father = random16(seed);
        const std::uint16_t child = genetics_cross(mother, father, seed);
        for (int g = 0; g < 8; ++g) ASSERT_NE((child >> (2 * g)) & 3, 1) << std::hex << child;
    }
}

// The founder's record as its draws say: three discarded, location from the
// given pair, father word, mother word, crossing, facing, three discarded.
void expect_founder(const being& b, std::int32_t value, int location_pair) {
    random_seed seed{{static_cast<std::uint16_t>(static_cast<std::uint32_t>(-static_cast<std::int64_t>(value)) & 0xFFFF),
                      58483}};
    skip_draws(seed, 3 + 2 * (location_pair - 1));
    const std::uint16_t x = static_cast<std::uint16_t>((random16(seed) & 4095) * 4);
    const std::uint16_t y = static_cast<std::uint16_t>((random16(seed) & 4095) * 4);
    const std::uint16_t father = random16(seed);
    const std::uint16_t mother = random16(seed);
    const std::uint16_t genetics = genetics_cross(mother | 2u, father | 2u, seed);
    const std::uint8_t facing = random16(seed) & 255;
    skip_draws(seed, 3);
    EXPECT_EQ(b.location_x, x);
    EXPECT_EQ(b.location_y, y);
    EXPECT_EQ(b.genetics, genetics);
    EXPECT_EQ(b.facing, facing);
    EXPECT_TRUE(same_seed(b.seed, seed));
}

TEST(FounderBirth, OnAllLandTheLocationComesFromTheFourthAndFifthDraws) {
    test_world w(8, 200);
    w.land().date[0] = 1234;
    w.slots[0].speed = 9;
    w.slots[0].state = 0x7F;
    w.slots[0].speaking = 5;
    w.brains[77] = 0xAB;  // the slot's brain block is inherited as it is
    EXPECT_EQ(being_birth(w.group, 5, -4660), 0);
    ASSERT_EQ(w.group.number_beings, 1u);
    const being& b = w.slots[0];
    expect_founder(b, -4660, 1);
    EXPECT_EQ(b.speed, 0);
    EXPECT_EQ(b.energy, 3855);
    EXPECT_EQ(b.date_of_birth, 1234);
    EXPECT_EQ(b.speaking, 0);
    EXPECT_EQ(b.state, 0);
    EXPECT_EQ(b.brain, 0);
    const std::uint16_t constants[6] = {171, 0, 146, 86, 501, 73};
    for (int k = 0; k < 6; ++k) EXPECT_EQ(b.brain_constants[k], constants[k]);
    EXPECT_EQ(w.brains[77], 0xAB);
}

TEST(FounderBirth, OnAMapWithoutLandTheTwentiethLocationIsTaken) {
    test_world w(8, 60);
    for (const std::int32_t value : {-1, -65535, -65536, -70000, std::int32_t{INT32_MIN}}) {
        w.group.number_beings = 0;
        being_birth(w.group, 0, value);
        ASSERT_EQ(w.group.number_beings, 1u);
        expect_founder(w.slots[0], value, 20);
    }
}

TEST(FounderBirth, WaterLocationsAreRedrawnUntilLand) {
    // Find where the first drawn location of founder -99 falls and flood only
    // that cell: the founder then stands on the second drawn location.
    test_world w(8, 200);
    random_seed seed{{99, 58483}};
    skip_draws(seed, 3);
    const std::int32_t x = (random16(seed) & 4095) * 4;
    const std::int32_t y = (random16(seed) & 4095) * 4;
    w.set_cell(x >> 6, y >> 6, 127);
    being_birth(w.group, 0, -99);
    expect_founder(w.slots[0], -99, 2);
}

TEST(FounderBirth, SexGeneIsNeverOne) {
    test_world w(4, 200);
    for (std::int32_t v = 1; v <= 3000; ++v) {
        w.group.number_beings = 0;
        being_birth(w.group, 0, -v);
        ASSERT_NE(w.slots[0].genetics & 3, 1) << v;
    }
}

struct child_expect {
    random_seed mother_seed;
    random_seed child_seed;
    std::uint16_t sex_draw;
};

// The child's seed mixing: three draws, father word in, two draws, time of
// day in, four draws, the sex draw, then the crossing's draws (none for pure
// parents).
child_expect child_draws(random_seed seed, std::uint16_t father, std::uint16_t time) {
    skip_draws(seed, 3);
    seed.word[1] = father;
    skip_draws(seed, 2);
    seed.word[1] = time;
    skip_draws(seed, 4);
    child_expect out{};
    out.sex_draw = random16(seed);
    out.mother_seed = seed;
    skip_draws(seed, 3);
    out.child_seed = seed;
    return out;
}

TEST(ChildBirth, TakesTheMothersPlaceAndMixesFatherAndTimeIntoHerSeed) {
    test_world w(8, 200);
    w.land().time = 777;
    w.land().date[0] = 4321;
    being& mother = w.add(1000, 2000, 0xFFFF, 99, 1500, 7);
    mother.seed = random_seed{{0xCAFE, 0xF00D}};
    mother.speaking = 1;
    mother.state = state_awake;
    const being before = mother;
    w.add(5000, 5000);
    being_birth(w.group, 0, 0x7FFF0000);  // father word 0: the low 16 bits
    ASSERT_EQ(w.group.number_beings, 3u);
    const child_expect expect = child_draws(before.seed, 0, 777);
    const being& child = w.slots[2];
    EXPECT_EQ(child.location_x, 1000);
    EXPECT_EQ(child.location_y, 2000);
    EXPECT_EQ(child.facing, 99);
    EXPECT_EQ(child.speed, 0);
    EXPECT_EQ(child.energy, 3855);
    EXPECT_EQ(child.genetics, 0xAAAA);  // mother passes 1, father 0; equal ratio: no sex rule
    EXPECT_EQ(child.date_of_birth, 4321);
    EXPECT_TRUE(same_seed(child.seed, expect.child_seed));
    // Of the mother only the seed changes, three draws behind the child's.
    EXPECT_TRUE(same_seed(mother.seed, expect.mother_seed));
    being mother_now = mother;
    mother_now.seed = before.seed;
    EXPECT_EQ(std::memcmp(&mother_now, &before, sizeof(being)), 0);
}

TEST(ChildBirth, ZeroAsksForAChildOfSlotZeroNotAFounder) {
    test_world w(8, 200);
    w.add(4000, 8000, 0xFFFF, 3);
    being_birth(w.group, 0, 0);
    ASSERT_EQ(w.group.number_beings, 2u);
    EXPECT_EQ(w.slots[1].location_x, 4000);
    EXPECT_EQ(w.slots[1].location_y, 8000);
    EXPECT_EQ(w.slots[1].genetics, 0xAAAA);
}

TEST(ChildBirth, TheTimeOfDayEntersTheSeed) {
    test_world w(8, 200);
    being& mother = w.add(100, 100, 0xFFFF);
    const random_seed start = mother.seed;
    w.land().time = 100;
    being_birth(w.group, 0, 0);
    const random_seed at_100 = w.slots[1].seed;
    mother.seed = start;
    w.group.number_beings = 1;
    w.land().time = 101;
    being_birth(w.group, 0, 0);
    EXPECT_FALSE(same_seed(w.slots[1].seed, at_100));
    EXPECT_TRUE(same_seed(w.slots[1].seed, child_draws(start, 0, 101).child_seed));
}

TEST(ChildBirth, SexRuleSteersTowardsTheRarerSex) {
    // Mother 0xFFFF x father 0x0000 gives 0xAAAA (male) by crossing alone.
    struct ratio_case {
        std::uint32_t female, male;
        int rule;  // 0 none, 1 female unless r = 0, 2 male unless r = 0, 3 always male, 4 always female
    };
    const ratio_case cases[] = {{1, 2, 1}, {1, 5, 1}, {2, 1, 2}, {7, 1, 2}, {0, 1, 3}, {1, 0, 4}, {3, 3, 0}};
    for (const auto& c : cases) {
        test_world w(8, 200);
        w.group.ratio_female = c.female;
        w.group.ratio_male = c.male;
        being& mother = w.add(100, 100, 0xFFFF);
        random_seed seeds{{0x0BAD, 0x5EED}};
        int zero_draws = 0;
        for (int k = 0; k < 400; ++k) {
            mother.seed = random_seed{{random16(seeds), random16(seeds)}};
            const child_expect expect = child_draws(mother.seed, 0, w.land().time);
            w.group.number_beings = 1;
            being_birth(w.group, 0, 0);
            const std::uint16_t child = w.slots[1].genetics;
            EXPECT_EQ(child & 0xFFFC, 0xAAAA & 0xFFFC);
            const bool r_zero = ((expect.sex_draw >> 2) % (c.female + c.male)) == 0;
            zero_draws += r_zero;
            bool female = false;
            switch (c.rule) {
                case 0: female = false; break;
                case 1: female = !r_zero; break;
                case 2: female = r_zero; break;
                case 3: female = false; break;
                case 4: female = true; break;
            }
            ASSERT_EQ(being_female(child), female) << c.female << ":" << c.male << " draw " << expect.sex_draw;
        }
        if (c.rule == 1 || c.rule == 2) {
            EXPECT_GT(zero_draws, 0);  // both outcomes were seen
        }
    }
}

TEST(Birth, CapacityRuleRefusesWithoutATrace) {
    test_world w(6, 200);
    for (int k = 0; k < 5; ++k) w.add(static_cast<std::uint16_t>(100 * k), 100, 0xFFFF);
    ASSERT_EQ(w.group.number_beings, w.group.max_beings - 1);
    const std::vector<being> slots_before = w.slots;
    const sim_group group_before = w.group;
    for (const std::int32_t value : {-5, 0, 0x1234}) {
        EXPECT_EQ(being_birth(w.group, 2, value), 0);
        EXPECT_EQ(std::memcmp(w.slots.data(), slots_before.data(), sizeof(being) * slots_before.size()), 0);
        EXPECT_EQ(std::memcmp(&w.group, &group_before, sizeof(sim_group)), 0);
    }
    // The state a refused file leaves: every slot filled. Still nothing happens.
    w.group.number_beings = w.group.max_beings;
    being_birth(w.group, 0, -7);
    EXPECT_EQ(w.group.number_beings, w.group.max_beings);
    // One below: the last birth still fits.
    w.group.number_beings = w.group.max_beings - 2;
    being_birth(w.group, 0, -7);
    EXPECT_EQ(w.group.number_beings, w.group.max_beings - 1);
}

TEST(Birth, ASlotWithoutABrainGivesZeroConstants) {
    test_world w(8, 200);
    w.add(100, 100, 0xFFFF);
    w.slots[1].brain = no_brain;
    for (int k = 0; k < 6; ++k) w.slots[1].brain_constants[k] = 9;
    being_birth(w.group, 0, 0);
    EXPECT_EQ(w.slots[1].brain, no_brain);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(w.slots[1].brain_constants[k], 0);
}

}  // namespace
