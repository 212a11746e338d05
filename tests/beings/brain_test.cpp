// The brain: the cellular step against a plain sequential reference, its
// worked examples, the brain pass (skip, poke, no brain, modes), the
// accessors, the hash and the signature.
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <vector>

#include "beings/brain.h"
#include "world_fixture.h"

namespace {

using block = std::array<std::uint8_t, brain_bytes>;

// The rule cell by cell with every neighbour taken modulo 32768.
void reference_step(block& brain, const std::uint16_t t[3]) {
    std::uint8_t* cur = brain.data();
    // A block holds two grids end to end: cells 0..32767 are the current grid, and the 32768 bytes
    // after them are the previous one.
    std::uint8_t* prev = cur + 32768;
    const int offsets[6] = {-1, 1, -32, 32, -1024, 1024};
    for (int i = 0; i < 32768; ++i) {
        std::int64_t sum = 0;
        // The remainder of a negative number is negative in C++, so 32768 is added before the
        // second modulo: cell 0 with offset -1 gives -1, then 32767.
        for (const int o : offsets) sum += cur[((i + o) % 32768 + 32768) % 32768];
        const std::int64_t c = cur[i];
        const std::int64_t p = prev[i];
        // The old value must be stored after p is read and before cur[i] is overwritten; either
        // other order would lose one of the two.
        prev[i] = static_cast<std::uint8_t>(c);
        const std::int64_t v = std::int64_t{t[0]} * sum + (std::int64_t{t[1]} + t[2]) * c - std::int64_t{t[2]} * p;
        // floor division by 1024, then the low 8 bits
        const std::int64_t q = v >= 0 ? v / 1024 : -((-v + 1023) / 1024);
        // Writing in place is part of the rule: away from the ring's ends, cell i sees its three
        // lower neighbours already new and its three upper ones still old. A negative q wraps
        // here, so -1 is stored as 255.
        cur[i] = static_cast<std::uint8_t>(q & 255);
    }
}

// Fills both grids with the low byte of successive draws. The same two seed words give the same
// block, so a failure can be repeated.
block random_block(std::uint16_t s0, std::uint16_t s1) {
    block b{};
    random_seed seed{{s0, s1}};
    for (auto& v : b) v = static_cast<std::uint8_t>(random16(seed));
    return b;
}

TEST(BrainStep, MatchesTheSequentialRule) {
    const std::uint16_t triples[][3] = {{171, 0, 146}, {86, 501, 73}, {0, 500, 91}, {192, 82, 0},
                                        {65535, 65535, 65535}, {1024, 0, 0}, {0, 0, 65535}};
    for (const auto& t : triples) {
        // The | 1 keeps the first seed word nonzero for the triples that start with 0, and each
        // triple in the table still gets a different pair of seed words.
        block mine = random_block(t[0] | 1, t[2]);
        block theirs = mine;
        // Steps two and three read the previous grid that the step before them wrote, so a mistake
        // in either grid carries on into the final comparison of the whole block.
        for (int k = 0; k < 3; ++k) {
            brain_step(mine, t);
            reference_step(theirs, t);
        }
        ASSERT_EQ(mine, theirs) << t[0] << "," << t[1] << "," << t[2];
    }
}

TEST(BrainStep, WorkedExamples) {
    struct cell_case {
        std::uint16_t t[3];
        std::uint8_t c, p, result;
    };
    // Neighbours all 0, so only c and p matter.
    const cell_case cases[] = {
        {{0, 1024, 1}, 10, 0, 10},   // 1025 * 10 >> 10
        {{0, 1024, 1}, 10, 255, 9},  // (10250 - 255) >> 10
        {{0, 0, 1024}, 0, 1, 255},   // -1024 >> 10 = -1, wraps
        {{0, 0, 0}, 77, 3, 0},
    };
    // The first constant is 0 in these triples, so the neighbour sum drops out and the result is
    // ((c1 + c2) * c - c2 * p) >> 10, kept to 8 bits.
    for (const auto& c : cases) {
        block b{};
        b[5000] = c.c;
        b[32768 + 5000] = c.p;
        brain_step(b, c.t);
        EXPECT_EQ(b[5000], c.result);
        EXPECT_EQ(b[32768 + 5000], c.c);  // the previous grid takes the old value
    }
}

TEST(BrainStep, TheRingWrapsThroughBothEnds) {
    // S alone (c0 = 1024): cell 0 sees the old value of cell 32767.
    const std::uint16_t sum_only[3] = {1024, 0, 0};
    block b{};
    b[32767] = 5;
    block expected = b;
    brain_step(b, sum_only);
    reference_step(expected, sum_only);
    // The other five neighbours of cell 0 are 1, 32, 1024, 31744 and 32736, all zero here, so the
    // 5 can only come through the wrap.
    EXPECT_EQ(b[0], 5);
    // Cell 32767 sees cell 0 already new (and its other neighbours too).
    EXPECT_EQ(b[32767], expected[32767]);
    // Cell 32767 is stepped last, so all six neighbours are new by then. The upper three wrap:
    // 32768, 32799 and 33791 become 0, 31 and 1023. With c0 = 1024 the shift by 10 cancels the
    // factor, leaving the bare sum modulo 256.
    EXPECT_EQ(b[32767], static_cast<std::uint8_t>(b[32766] + b[0] + b[32735] + b[31] + b[31743] + b[1023]));
}

// One being with a brain in slot 0 on flat land by day.
struct brain_world : test_world {
    brain_world() : test_world(4, 200) {
        add(cell_middle(40), cell_middle(40));
        // The first three constants are the awake triple, the last three the asleep one.
        const std::uint16_t c[6] = {171, 0, 146, 86, 501, 73};
        std::memcpy(slots[0].brain_constants, c, sizeof c);
        const block start = random_block(11, 22);
        brain_block_load(group, 0, start);
    }
    // Looks the block up through the being's own reference, so it is of use only while slot 0 has
    // a brain.
    block contents() const {
        block out{};
        brain_block_copy(group, slots[0].brain, out);
        return out;
    }
};

TEST(BrainPass, PokesThenStepsWithTheAwakeOrAsleepTriple) {
    for (const std::uint16_t time : {600, 100}) {
        brain_world w;
        w.land().time = time;
        block expected = w.contents();
        // The test draws from a copy of the being's seed, in the order the pass must use: first
        // the place, then the value.
        random_seed seed = w.slots[0].seed;
        const std::uint16_t where = random16(seed);
        // The mask keeps the poke inside the current grid. It comes before the step, so the poked
        // value feeds the neighbours and ends up in the previous grid.
        expected[where & 32767] = static_cast<std::uint8_t>(random16(seed) & 255);
        const std::uint16_t awake[3] = {171, 0, 146};
        const std::uint16_t asleep[3] = {86, 501, 73};
        brain_step(expected, time == 600 ? awake : asleep);
        brain_pass(w.group);
        EXPECT_EQ(w.contents(), expected) << time;
        // Equal seeds show that the pass took exactly these two draws.
        EXPECT_TRUE(same_seed(w.slots[0].seed, seed));
    }
}

TEST(BrainPass, TheIdentityTripleIsSkippedWithoutADraw) {
    brain_world w;
    // This triple maps c to (1024 * c) >> 10 = c, so a real step would leave the current grid
    // alone but still copy it over the previous one. The random block has two different grids, so
    // the comparison would show such a copy. Both halves are set, so the time of day does not
    // matter.
    const std::uint16_t identity[6] = {0, 1024, 0, 0, 1024, 0};
    std::memcpy(w.slots[0].brain_constants, identity, sizeof identity);
    const block before = w.contents();
    const random_seed seed = w.slots[0].seed;
    brain_pass(w.group);
    EXPECT_EQ(w.contents(), before);
    EXPECT_TRUE(same_seed(w.slots[0].seed, seed));
}

TEST(BrainPass, TheZeroTripleClearsTheGridAndKeepsThePokedOneAsPrevious) {
    brain_world w;
    // All zero is not the skipped triple: the being still draws, pokes and steps.
    std::memset(w.slots[0].brain_constants, 0, sizeof w.slots[0].brain_constants);
    block poked = w.contents();
    random_seed seed = w.slots[0].seed;
    const std::uint16_t where = random16(seed);
    poked[where & 32767] = static_cast<std::uint8_t>(random16(seed) & 255);
    brain_pass(w.group);
    const block after = w.contents();
    for (std::uint32_t i = 0; i < 32768; ++i) ASSERT_EQ(after[i], 0) << i;
    // Each cell is saved before its own overwrite, so the previous grid receives the poked grid
    // whole although the current one is being cleared in place.
    EXPECT_EQ(std::memcmp(after.data() + 32768, poked.data(), 32768), 0);
}

TEST(BrainPass, ABeingWithoutABrainStillDrawsOnce) {
    brain_world w;
    w.slots[0].brain = no_brain;
    std::memset(w.slots[0].brain_constants, 0, sizeof w.slots[0].brain_constants);
    // The being no longer refers to a block, so the whole region is compared instead of
    // contents().
    const std::vector<std::uint8_t> region = w.brains;
    random_seed seed = w.slots[0].seed;
    // The place is drawn before the brain is looked up and the value after it, so a being without
    // a brain uses up one draw, not two.
    skip_draws(seed, 1);
    brain_pass(w.group);
    EXPECT_TRUE(same_seed(w.slots[0].seed, seed));
    EXPECT_EQ(w.brains, region);
}

TEST(BrainPass, ModesOverrideTheTriple) {
    struct mode_case {
        std::uint8_t mode;
        std::uint16_t triple[3];
    };
    // Mode 2 scales the first constant: 171 * 9 >> 3 = 192. Modes 3 and 0 both leave the being's
    // own awake triple as it is.
    const mode_case cases[] = {{1, {0, 500, 91}}, {2, {192, 82, 0}}, {3, {171, 0, 146}}, {0, {171, 0, 146}}};
    for (const auto& c : cases) {
        brain_world w;
        // The mode is not held in the test world, so it outlives w and has to be put back at the
        // end.
        set_brain_mode(c.mode);
        std::uint16_t triple[3];
        brain_triple(w.group, 0, triple);
        EXPECT_EQ(triple[0], c.triple[0]) << int{c.mode};
        EXPECT_EQ(triple[1], c.triple[1]) << int{c.mode};
        EXPECT_EQ(triple[2], c.triple[2]) << int{c.mode};
        block expected = w.contents();
        random_seed seed = w.slots[0].seed;
        const std::uint16_t where = random16(seed);
        expected[where & 32767] = static_cast<std::uint8_t>(random16(seed) & 255);
        // Steps with the table's triple, not the one brain_triple returned, so the pass is checked
        // for the mode on its own.
        brain_step(expected, c.triple);
        brain_pass(w.group);
        EXPECT_EQ(w.contents(), expected) << int{c.mode};
    }
    // Results are kept to 16 bits: 65535 * 9 >> 3 = 73726 becomes 8190.
    brain_world w;
    set_brain_mode(2);
    w.slots[0].brain_constants[0] = 65535;
    std::uint16_t triple[3];
    brain_triple(w.group, 0, triple);
    EXPECT_EQ(triple[0], 8190);
    // The other brain pass tests count on the being's own constants being used, which mode 3
    // gives.
    set_brain_mode(3);
    EXPECT_EQ(brain_mode(), 3);
}

TEST(BrainAccessors, CellsAndBlocksRoundTrip) {
    test_world w(4, 200);
    // The last cell of block 2 and its first are the ones next to blocks 1 and 3, where an index
    // off by one would land.
    brain_cell_set(w.group, 2, 65535, 9);
    brain_cell_set(w.group, 2, 0, 8);
    EXPECT_EQ(brain_cell(w.group, 2, 65535), 9);
    EXPECT_EQ(brain_cell(w.group, 2, 0), 8);
    EXPECT_EQ(brain_cell(w.group, 1, 65535), 0);  // the neighbouring blocks are untouched
    EXPECT_EQ(brain_cell(w.group, 3, 0), 0);
    const block b = random_block(5, 6);
    brain_block_load(w.group, 1, b);
    block out{};
    brain_block_copy(w.group, 1, out);
    EXPECT_EQ(out, b);
    // Cell 40000 lies in the previous grid, so loading and single-cell reading must agree on the
    // index there too.
    EXPECT_EQ(brain_cell(w.group, 1, 40000), b[40000]);
}

TEST(BrainHash, WorkedValues) {
    const std::uint8_t one[] = {1};
    const std::uint8_t two[] = {2};
    const std::uint8_t ones[] = {1, 1, 1};
    const std::vector<std::uint8_t> zeros(1000, 0);
    EXPECT_EQ(brain_hash(one, 1), 4095);
    EXPECT_EQ(brain_hash(two, 1), -1);
    EXPECT_EQ(brain_hash(ones, 3), 31);
    EXPECT_EQ(brain_hash(zeros.data(), 1000), 0);
    // With length 0 the pointer must not be read.
    EXPECT_EQ(brain_hash(nullptr, 0), 0);
}

TEST(BrainSignature, BaseEighteenLettersOfTheHash) {
    struct text_case {
        std::int32_t hash;
        const char* text;
    };
    // Digits run from the lowest up, with 2 standing for 0 and 3 for 1. 19 = 1 * 18 + 1 gives 3 3,
    // and 4095 = 12 * 324 + 11 * 18 + 9 gives F (9), L (11), N (12). Short numbers are filled up
    // to six letters with 2.
    const text_case cases[] = {
        {0, ""},
        {19, "3 3 2 2 2 2"},
        {4095, "F L N 2 2 2"},
        {1, "3 2 2 2 2 2"},
        {17, "Y 2 2 2 2 2"},
        // Negative hashes are read as unsigned 32-bit numbers.
        {-1, "6 V C T Y 7"},
        {INT32_MIN, "4 Y 6 V E 4"},
    };
    for (const auto& c : cases) {
        // Six letters, five spaces and the terminator take exactly 12 bytes.
        char text[12];
        std::memset(text, '#', sizeof text);
        brain_signature_of_hash(c.hash, text);
        EXPECT_STREQ(text, c.text) << c.hash;
    }
}

TEST(BrainSignature, OfABeingsBrain) {
    test_world w(4, 200);
    being& b = w.add(100, 100);
    char text[12];
    brain_signature(w.group, b, text, 0);
    EXPECT_STREQ(text, "");  // an all-zero brain hashes to 0
    // Cell 65535 is the last byte of the previous grid, so this also shows that the hash covers
    // both grids.
    brain_cell_set(w.group, b.brain, 65535, 1);  // zeros, then a last 1: 4095
    brain_signature(w.group, b, text, 0);
    EXPECT_STREQ(text, "F L N 2 2 2");
    // The buffer still holds the letters of the call before, so this call has to clear the text
    // itself.
    brain_signature(w.group, b, text, -1);
    EXPECT_STREQ(text, "");
    b.brain = no_brain;
    brain_signature(w.group, b, text, 0);
    EXPECT_STREQ(text, "");
}

}  // namespace
