// The latest statistics rows of a run, for a live chart: a ring of a fixed
// number of rows that forgets the oldest row when a new one arrives and it is
// full. Adding a row copies it and allocates nothing; the ring itself is one
// block of about 400 KiB, so keep it in static or heap storage, not on a stack.
#pragma once

#include <array>
#include <cstdint>

#include "stats/world_stats.h"

inline constexpr std::uint32_t stats_history_rows = 4096;

struct stats_history {
    std::array<stats_row, stats_history_rows> rows;
    std::uint32_t first = 0;  // slot of the oldest row held
    std::uint32_t count = 0;  // rows held, 0..stats_history_rows
};

inline void stats_history_clear(stats_history& history) noexcept {
    history.first = 0;
    history.count = 0;
}

// Keeps row as the newest; when full, the oldest row is dropped.
inline void stats_history_add(stats_history& history, const stats_row& row) noexcept {
    if (history.count < stats_history_rows) {
        history.rows[(history.first + history.count) % stats_history_rows] = row;
        ++history.count;
    } else {
        history.rows[history.first] = row;
        history.first = (history.first + 1) % stats_history_rows;
    }
}

// Row i of those held, 0 the oldest, count - 1 the newest; i < count.
[[nodiscard]] inline const stats_row& stats_history_at(const stats_history& history, std::uint32_t i) noexcept {
    return history.rows[(history.first + i) % stats_history_rows];
}
