// A small hand-built world for the beings' tests: a land record with a
// topography the test paints, a few being slots each owning a brain block,
// and a group pointing into them, apart from the process-wide arena.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "core/sim_group.h"

struct test_world {
    std::unique_ptr<land_state> land_record = std::make_unique<land_state>();
    std::vector<being> slots;
    std::vector<std::uint8_t> brains;
    std::vector<std::int32_t> weather = std::vector<std::int32_t>(weather_integers, 0);
    sim_group group{};

    // max_beings slots, slot i owning block i; every cell at `height`, day time.
    explicit test_world(std::uint32_t max_beings = 8, std::uint8_t height = 200)
        : slots(max_beings), brains(std::size_t{max_beings} * brain_bytes, 0) {
        std::memset(land_record->topography, height, sizeof land_record->topography);
        land_record->time = 600;
        land_record->date[0] = 100;
        for (std::uint32_t i = 0; i < max_beings; ++i) slots[i].brain = static_cast<brain_ref>(i);
        group.land = land_record.get();
        group.weather = weather.data();
        group.beings = slots.data();
        group.max_beings = max_beings;
        group.ratio_female = 1;
        group.ratio_male = 1;
        group.brain_region = brains.data();
    }

    land_state& land() { return *land_record; }

    void set_cell(std::int32_t cx, std::int32_t cy, std::uint8_t height) {
        land_record->topography[(cx & 255) + 256 * (cy & 255)] = height;
    }

    // Adds a living being in slot number_beings (its brain reference stays).
    being& add(std::uint16_t x, std::uint16_t y, std::uint16_t genetics = 2, std::uint8_t facing = 0,
               std::uint16_t energy = 3855, std::uint8_t speed = 0) {
        being& b = slots[group.number_beings++];
        const brain_ref brain = b.brain;
        b = being{};
        b.brain = brain;
        b.location_x = x;
        b.location_y = y;
        b.genetics = genetics;
        b.facing = facing;
        b.energy = energy;
        b.speed = speed;
        b.seed = random_seed{{0x1234, 0x5678}};
        return b;
    }
};

// World location of the middle of map cell c.
constexpr std::uint16_t cell_middle(std::int32_t c) { return static_cast<std::uint16_t>(c * 64 + 32); }

// n draws from a copy of the seed, first draw at index 0.
inline std::vector<std::uint16_t> draws_from(random_seed seed, int n) {
    std::vector<std::uint16_t> out;
    for (int k = 0; k < n; ++k) out.push_back(random16(seed));
    return out;
}

inline void skip_draws(random_seed& seed, int n) {
    for (int k = 0; k < n; ++k) (void)random16(seed);
}

inline bool same_seed(const random_seed& a, const random_seed& b) {
    return a.word[0] == b.word[0] && a.word[1] == b.word[1];
}
