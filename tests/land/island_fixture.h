// The island of genetics (0x1234, 0x5678), generated in a newly made arena the
// way a world is set up: land_clear, land_generate over the map buffer, then
// weather_init. One arena per test suite; tests that change it put it back.
#pragma once

#include <gtest/gtest.h>

#include <span>

#include "core/sim_group.h"
#include "land/land.h"
#include "land/weather.h"

class island_test : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        arena = arena_make(arena_land_offset);
        ASSERT_NE(arena, nullptr);
        sim_group& g = sim_group_get();
        land_clear(*g.land, 2);
        g.land->genetics[0] = 0x1234;
        g.land->genetics[1] = 0x5678;
        land_generate(*g.land, scratch());
        weather_init(g);
    }
    static void TearDownTestSuite() {
        arena_release();
        arena = nullptr;
    }
    static std::span<std::uint8_t, 65536> scratch() { return std::span<std::uint8_t, 65536>{arena + arena_scratch_offset, 65536}; }
    static sim_group& group() { return sim_group_get(); }
    static land_state& land() { return *sim_group_get().land; }
    static const std::int32_t* weather() { return sim_group_get().weather; }
    static int height(int x, int y) { return land().topography[x + 256 * y]; }

    static inline std::uint8_t* arena = nullptr;
};
