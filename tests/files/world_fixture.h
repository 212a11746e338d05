// A real arena with hand-filled records, for the file reader and writers:
// land clock and seed, and beings whose stored blocks come from a generator.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "core/error_list.h"
#include "core/memory.h"
#include "core/random.h"
#include "core/sim_group.h"
#include "files/sim_file.h"

// Everything a file may change, byte for byte: the land's first 16 bytes,
// every slot's 40 bytes and number_beings.
struct world_snapshot {
    std::vector<std::uint8_t> land;
    std::vector<std::uint8_t> slots;
    std::uint32_t number_beings;
    bool operator==(const world_snapshot&) const = default;
};

inline world_snapshot take_snapshot(const sim_group& g) {
    world_snapshot s;
    const auto* land = reinterpret_cast<const std::uint8_t*>(g.land);
    s.land.assign(land, land + 16);
    const auto* slots = reinterpret_cast<const std::uint8_t*>(g.beings);
    s.slots.assign(slots, slots + sizeof(being) * g.max_beings);
    s.number_beings = g.number_beings;
    return s;
}

// The error list's lines, oldest first.
inline std::vector<std::string> error_lines() {
    const error_list& e = error_list_get();
    std::vector<std::string> lines;
    for (int i = 0; i < e.error_count; ++i) lines.emplace_back(e.error_lines[i]);
    if (e.error_count == error_slots) lines.emplace_back(e.error_lines[error_slots]);
    return lines;
}

inline std::string text_of(const std::uint8_t* block, std::uint32_t length) {
    return std::string(reinterpret_cast<const char*>(block), length);
}

class World : public ::testing::Test {
protected:
    sim_group* g = nullptr;

    void SetUp() override {
        ASSERT_NE(arena_make(arena_land_offset), nullptr);
        g = &sim_group_get();
        error_add(nullptr);
    }
    void TearDown() override { arena_release(); }

    // Fills the land and n beings from a generator seeded with `seed`: every
    // field takes values across its whole range; state gets a value too.
    void fill(std::uint32_t n, std::uint16_t seed = 1234) {
        random_seed r{{seed, static_cast<std::uint16_t>(seed ^ 0x5A5A)}};
        g->land->time = random16(r) % 1440;
        g->land->date[0] = random16(r) % 36400;
        g->land->date[1] = random16(r);
        g->land->genetics[0] = random16(r);
        g->land->genetics[1] = random16(r);
        for (std::uint32_t i = 0; i < n; ++i) {
            being& b = g->beings[i];
            b.location_x = random16(r) & 16383;
            b.location_y = random16(r) & 16383;
            b.facing = static_cast<std::uint8_t>(random16(r));
            b.speed = static_cast<std::uint8_t>(random16(r));
            b.energy = random16(r);
            b.genetics = random16(r);
            b.date_of_birth = random16(r);
            b.speaking = random16(r);
            b.seed.word[0] = random16(r);
            b.seed.word[1] = random16(r);
            for (auto& c : b.brain_constants) c = random16(r);
            b.state = static_cast<std::uint8_t>(random16(r));
        }
        g->number_beings = n;
    }
};

// Reads a text as a file (on a copy: the reader cleans in place).
inline std::int32_t read_text(sim_group& g, const std::string& text) {
    std::vector<std::uint8_t> bytes(text.begin(), text.end());
    return sim_file_read(g, bytes.data(), static_cast<std::uint32_t>(bytes.size()));
}
