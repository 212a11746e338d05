// The lane-interleaved brain kernel against the sequential rule written out
// plainly: every lane of a group, full and partial groups, masked lanes, and
// the placement of blocks in a region laid out in groups.
#include <gtest/gtest.h>

#include <array>
#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "beings/brain_lanes.h"

namespace {

// The rule as stated: cells 0..32767 in order, in place, six neighbours on
// one ring of 32768 cells, the previous grid taking the old value.
void reference_step(std::uint8_t* brain, const std::uint16_t triple[3]) {
    std::uint8_t* cur = brain;
    std::uint8_t* prev = brain + 32768;
    const std::int64_t c0 = triple[0], c1 = triple[1], c2 = triple[2];
    for (std::uint32_t i = 0; i < 32768; ++i) {
        const std::int64_t sum = cur[(i + 1) % 32768] + cur[(i + 32767) % 32768] + cur[(i + 32) % 32768] +
                                 cur[(i + 32768 - 32) % 32768] + cur[(i + 1024) % 32768] +
                                 cur[(i + 32768 - 1024) % 32768];
        const std::int64_t c = cur[i];
        const std::int64_t p = prev[i];
        prev[i] = static_cast<std::uint8_t>(c);
        const auto value = static_cast<std::int32_t>(c0 * sum + (c1 + c2) * c - c2 * p);  // fits 32 bits
        cur[i] = static_cast<std::uint8_t>((value >> 10) & 255);
    }
}

struct lanes_case {
    std::uint32_t width;
    std::uint32_t mask;
};

// Triples that matter: zero, the skip triple, the defaults, the modes' forms,
// the largest constants (negative and large sums), and random ones.
std::vector<std::array<std::uint16_t, 3>> test_triples(std::mt19937& rng) {
    std::vector<std::array<std::uint16_t, 3>> t = {
        {0, 0, 0},         {0, 1024, 0},       {171, 0, 146},       {86, 501, 73},    {0, 500, 91},
        {192, 82, 0},      {0, 0, 1024},       {0, 1024, 1},        {65535, 65535, 65535}, {65535, 0, 0},
        {0, 65535, 65535}, {0, 0, 65535},      {1, 2, 3},           {40000, 1, 65000}, {3, 3, 3},
    };
    while (t.size() < brain_lanes) {
        t.push_back({static_cast<std::uint16_t>(rng()), static_cast<std::uint16_t>(rng()),
                     static_cast<std::uint16_t>(rng())});
    }
    return t;
}

TEST(BrainLanes, EveryLaneMatchesTheSequentialRule) {
    const lanes_case cases[] = {
        {16, 0xFFFFu}, {16, 0x5AA5u}, {16, 0x8001u}, {16, 0},   {15, 0x7FFF}, {11, 0x07FF}, {11, 0x03F7},
        {8, 0xFF},     {8, 0x7E},     {7, 0x7F},     {7, 0x55}, {5, 0x1F},    {4, 0xB},     {3, 0x7},
        {1, 1},        {2, 2},
    };
    // The kernel in use and the one built for any processor (the same one
    // where this processor has no faster build), three steps each.
    using step_function = void (*)(std::uint8_t*, std::uint32_t, const brain_lane_triples&, std::uint32_t) noexcept;
    const step_function kernels[] = {brain_lanes_step, brain_lanes_step_portable};
    constexpr int steps = 3;
    std::mt19937 rng(12345);
    for (const step_function kernel : kernels) {
        for (const auto& tc : cases) {
            SCOPED_TRACE(testing::Message() << (kernel == brain_lanes_step ? "in use" : "portable")
                                            << ", width " << tc.width << " mask " << std::hex << tc.mask);
            const auto triples = test_triples(rng);
            // Separate brains, and the same brains interleaved into a group of
            // exactly width * 65536 bytes (so a read past the end is caught).
            std::vector<std::vector<std::uint8_t>> plain(tc.width, std::vector<std::uint8_t>(brain_bytes));
            std::vector<std::uint8_t> group(static_cast<std::size_t>(tc.width) * brain_bytes);
            brain_lane_triples lt{};
            for (std::uint32_t l = 0; l < tc.width; ++l) {
                for (auto& b : plain[l]) b = static_cast<std::uint8_t>(rng());
                for (std::uint32_t i = 0; i < brain_bytes; ++i) group[brain_lanes_offset(tc.width, l, i)] = plain[l][i];
                brain_lanes_set_triple(lt, l, triples[l].data());
            }
            for (int step = 0; step < steps; ++step) {
                kernel(group.data(), tc.width, lt, tc.mask);
                for (std::uint32_t l = 0; l < tc.width; ++l)
                    if ((tc.mask >> l) & 1u) reference_step(plain[l].data(), triples[l].data());
            }
            for (std::uint32_t l = 0; l < tc.width; ++l) {
                std::uint32_t differ = 0;
                for (std::uint32_t i = 0; i < brain_bytes; ++i)
                    differ += group[brain_lanes_offset(tc.width, l, i)] != plain[l][i];
                EXPECT_EQ(differ, 0u) << "lane " << l;
            }
        }
    }
}

// The rule's own examples through a single lane: a negative intermediate
// stored as 255, and cell 0 reading the old cell 32767.
TEST(BrainLanes, RuleExamplesInOneLane) {
    std::vector<std::uint8_t> group(brain_bytes, 0);
    brain_lane_triples lt{};
    const std::uint16_t wrap[3] = {0, 0, 1024};  // (-1024 p) >> 10 = -p
    brain_lanes_set_triple(lt, 0, wrap);
    group[32768 + 5] = 1;  // p = 1, c = 0 at cell 5
    brain_lanes_step(group.data(), 1, lt, 1);
    EXPECT_EQ(group[5], 255);
    EXPECT_EQ(group[32768 + 5], 0);

    // Sum only: cell 0's neighbour i - 1 is cell 32767, still old.
    std::fill(group.begin(), group.end(), 0);
    const std::uint16_t sum_only[3] = {1024, 0, 0};
    brain_lanes_set_triple(lt, 0, sum_only);
    group[32767] = 7;
    brain_lanes_step(group.data(), 1, lt, 1);
    EXPECT_EQ(group[0], 7);
    EXPECT_EQ(group[32768 + 32767], 7);
}

TEST(BrainLanes, RegionPlacementIsOneToOne) {
    for (std::uint32_t blocks : {151u, 111u, 81u, 59u, 32u, 1u}) {
        std::vector<std::uint8_t> seen(static_cast<std::size_t>(blocks) * brain_bytes, 0);
        for (std::uint32_t b = 0; b < blocks; ++b) {
            const brain_lane_place at = brain_lanes_place(blocks, b);
            ASSERT_LT(at.lane, at.width);
            ASSERT_LE(at.group_start + static_cast<std::size_t>(at.width) * brain_bytes, seen.size());
            for (std::uint32_t i = 0; i < brain_bytes; i += 97)
                ++seen[at.group_start + brain_lanes_offset(at.width, at.lane, i)];
        }
        std::uint32_t twice = 0;
        for (auto s : seen) twice += s > 1;
        EXPECT_EQ(twice, 0u) << blocks << " blocks";
    }
}

}  // namespace
