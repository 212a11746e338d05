// The bytes of every being slot of a group, for tests that compare worlds
// byte for byte: each slot's stored block, brain reference and state.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/sim_group.h"

inline void append_slot_bytes(std::vector<std::uint8_t>& out, const sim_group& g) {
    for (std::uint32_t i = 0; i < g.max_beings; ++i) {
        std::array<std::uint8_t, being_block_bytes> stored{};
        being_block_write(g.beings[i], stored);
        out.insert(out.end(), stored.begin(), stored.end());
        out.push_back(static_cast<std::uint8_t>(g.beings[i].brain & 0xFF));
        out.push_back(static_cast<std::uint8_t>(g.beings[i].brain >> 8));
        out.push_back(g.beings[i].state);
    }
}
