// The lane-interleaved brain kernel: the in-place cellular step of up to 16
// brains at once, one row (one cell of every lane) at a time, in index order.
// Each lane sees exactly the sequential rule; only independent brains share a row.
#include "beings/brain_lanes.h"

#include <cstring>

namespace {

constexpr std::uint32_t grid_cells = 32768;
constexpr std::uint32_t grid_mask = grid_cells - 1;  // one ring of 32768 cells

// One row: the new cells of every lane from the row's neighbours. `left` is
// cell i - 1 as just computed (kept out of memory, it carries the chain);
// `up` (i - 32) and `front` (i - 1024) already hold new values, `right`,
// `down` and `back` old ones, except across the ring's end where the rule
// says otherwise and the caller's indices take care of it. `cur` and `prev`
// are the row's current and previous cells. Writes the new current row to
// `out_cur` and the new previous row to `out_prev`; with Keep, lanes whose
// `keep` byte is 0xFF (the others 0) get their bytes back unchanged.
template <bool Keep>
[[gnu::always_inline]] inline void step_row(const brain_lane_triples& t, const std::uint8_t* keep,
                                            const std::uint8_t* left, const std::uint8_t* right, const std::uint8_t* up,
                                            const std::uint8_t* down, const std::uint8_t* front,
                                            const std::uint8_t* back, const std::uint8_t* cur, const std::uint8_t* prev,
                                            std::uint8_t* out_cur, std::uint8_t* out_prev) noexcept {
    for (std::uint32_t l = 0; l < brain_lanes; ++l) {
        // All in unsigned arithmetic kept to 16 bits (see brain_lane_triples).
        const auto sum = static_cast<std::uint16_t>(left[l] + right[l] + up[l] + down[l] + front[l] + back[l]);
        const std::uint32_t c = cur[l];
        const std::uint32_t p = prev[l];
        const auto high = static_cast<std::uint16_t>(std::uint32_t{t.high[0][l]} * sum +
                                                     std::uint32_t{t.high[1][l]} * c - std::uint32_t{t.high[2][l]} * p);
        const auto low = static_cast<std::int16_t>(std::uint32_t{t.low[0][l]} * sum + std::uint32_t{t.low[1][l]} * c -
                                                   std::uint32_t{t.low[2][l]} * p);
        const auto total = static_cast<std::uint16_t>(high + static_cast<std::uint16_t>(low >> 2));
        const auto fresh = static_cast<std::uint8_t>(total >> 8);
        if constexpr (Keep) {
            // keep[l] is 0xFF or 0: a select without a branch.
            out_cur[l] = static_cast<std::uint8_t>((cur[l] & keep[l]) | (fresh & ~keep[l]));
            out_prev[l] = static_cast<std::uint8_t>((prev[l] & keep[l]) | (cur[l] & ~keep[l]));
        } else {
            out_cur[l] = fresh;
            out_prev[l] = cur[l];
        }
    }
}

// One group being stepped: its two grids, its row width in bytes (its lane
// count), the lanes' constants and keep bytes, and the chain: cell i - 1 of
// every lane as just computed.
struct group_step {
    std::uint8_t* cur;
    std::uint8_t* prev;
    std::size_t width;
    const brain_lane_triples* triples;
    const std::uint8_t* keep;
    std::uint8_t left[brain_lanes];
    std::uint8_t here[brain_lanes];       // wide groups: the current row as read
    std::uint8_t here_prev[brain_lanes];  // and its previous-grid row
};

// Writes the first `width` bytes (fewer than a full row) of a narrow group's row, in
// pieces of 16, 8, 4, 2 and 1 bytes, so that no byte past its last lane is
// touched and no store overlaps the next row.
[[gnu::always_inline]] inline void store_narrow_row(std::uint8_t* to, const std::uint8_t* row,
                                                    std::size_t width) noexcept {
    std::size_t at = 0;
    if (width & 16u) {
        std::memcpy(to + at, row + at, 16);
        at += 16;
    }
    if (width & 8u) {
        std::memcpy(to + at, row + at, 8);
        at += 8;
    }
    if (width & 4u) {
        std::memcpy(to + at, row + at, 4);
        at += 4;
    }
    if (width & 2u) {
        std::memcpy(to + at, row + at, 2);
        at += 2;
    }
    if (width & 1u) to[at] = row[at];
}

// How a group's rows are written: all 16 lanes (full), a full row of which
// the bytes past the last lane are written back as they were read (wide, 8
// to 15 lanes), or exactly the group's lanes (narrow, fewer than 8).
enum class row_store { full, wide, narrow };

// Cells first..last - 1 of a group, in order. Rows are always read as 16
// bytes (for a narrower group the bytes past its last lane are computed and
// then dropped or written back as read). Low: i - 1, i - 32 and i - 1024 may
// wrap to the end; High: i + 1, i + 32 and i + 1024 may wrap to the start.
// Tail: a 16-byte read of the previous grid's row would pass the group's
// end, so the row is read through a copy of the bytes that are there.
//
// A wide group writes 16 bytes a row: the bytes past its last lane belong to
// the rows that follow, which have not been reached, so they still hold what
// was read and get exactly that back. The current row and its previous-grid
// row are read once, the cell before being written, and carried to the next
// row, so that no read overlaps the write just made (which would stall it).
template <bool Keep, row_store Store, bool Low, bool High, bool Tail>
void step_cells(group_step& g, std::uint32_t first, std::uint32_t last) noexcept {
    constexpr bool wide = Store == row_store::wide;
    const std::size_t w = Store == row_store::full ? brain_lanes : g.width;
    const std::size_t group_bytes = w * 2 * grid_cells;
    if constexpr (wide) {
        std::memcpy(g.here, g.cur + w * first, brain_lanes);
        std::memcpy(g.here_prev, g.prev + w * first, brain_lanes);
    }
    for (std::uint32_t i = first; i < last; ++i) {
        const std::uint32_t up = Low ? (i - 32) & grid_mask : i - 32;
        const std::uint32_t front = Low ? (i - 1024) & grid_mask : i - 1024;
        const std::uint32_t right = High ? (i + 1) & grid_mask : i + 1;
        const std::uint32_t down = High ? (i + 32) & grid_mask : i + 32;
        const std::uint32_t back = High ? (i + 1024) & grid_mask : i + 1024;
        std::uint8_t* here = g.cur + w * i;
        std::uint8_t* here_prev = g.prev + w * i;
        std::uint8_t out_cur[brain_lanes];
        std::uint8_t out_prev[brain_lanes];
        if constexpr (wide) {
            std::uint8_t next[brain_lanes];
            std::uint8_t next_prev[brain_lanes];
            const bool more = i + 1 < last;  // the next row is this run's
            std::memcpy(next, g.cur + w * right, brain_lanes);
            if (more) std::memcpy(next_prev, here_prev + w, brain_lanes);
            step_row<true>(*g.triples, g.keep, g.left, next, g.cur + w * up, g.cur + w * down, g.cur + w * front,
                           g.cur + w * back, g.here, g.here_prev, out_cur, out_prev);
            std::memcpy(here_prev, out_prev, brain_lanes);
            std::memcpy(here, out_cur, brain_lanes);
            std::memcpy(g.here, next, brain_lanes);
            if (more) std::memcpy(g.here_prev, next_prev, brain_lanes);
        } else {
            if constexpr (Tail) {
                const std::size_t room = group_bytes - w * (grid_cells + i);
                std::uint8_t prev_copy[brain_lanes] = {};
                std::memcpy(prev_copy, here_prev, room);
                step_row<Keep>(*g.triples, g.keep, g.left, g.cur + w * right, g.cur + w * up, g.cur + w * down,
                               g.cur + w * front, g.cur + w * back, here, prev_copy, out_cur, out_prev);
            } else {
                step_row<Keep>(*g.triples, g.keep, g.left, g.cur + w * right, g.cur + w * up, g.cur + w * down,
                               g.cur + w * front, g.cur + w * back, here, here_prev, out_cur, out_prev);
            }
            if constexpr (Store == row_store::full) {
                std::memcpy(here_prev, out_prev, brain_lanes);
                std::memcpy(here, out_cur, brain_lanes);
            } else {
                store_narrow_row(here_prev, out_prev, w);
                store_narrow_row(here, out_cur, w);
            }
        }
        std::memcpy(g.left, out_cur, brain_lanes);
    }
}

template <bool Keep, row_store Store>
void step_group(std::uint8_t* group, std::size_t width, const brain_lane_triples& t,
                const std::uint8_t* keep) noexcept {
    group_step g{group, group + width * grid_cells, width, &t, keep, {}, {}, {}};
    std::memcpy(g.left, group + width * grid_mask, brain_lanes);  // cell 32767, still old
    step_cells<Keep, Store, true, false, false>(g, 0, 1024);
    step_cells<Keep, Store, false, false, false>(g, 1024, grid_cells - 1024);
    if constexpr (Store == row_store::full) {
        step_cells<Keep, Store, false, true, false>(g, grid_cells - 1024, grid_cells);
    } else {
        // The last rows whose previous-grid row has fewer than 16 bytes of
        // the group left (at most 31 rows, for a group of one lane) are read
        // through a copy and written lane by lane.
        std::uint32_t whole = grid_cells;
        while (width * (grid_cells + whole - 1) + brain_lanes > width * 2 * grid_cells) --whole;
        step_cells<Keep, Store, false, true, false>(g, grid_cells - 1024, whole);
        step_cells<Keep, row_store::narrow, false, true, true>(g, whole, grid_cells);
    }
}

// Every lane of a narrower group keeps the bytes past its last lane, so a
// wide group always takes the path with keep bytes.
template <bool Keep>
void step_any_group(std::uint8_t* group, std::size_t width, const brain_lane_triples& t,
                    const std::uint8_t* keep) noexcept {
    if (width == brain_lanes)
        step_group<Keep, row_store::full>(group, width, t, keep);
    else if (width >= brain_lanes / 2)
        step_group<true, row_store::wide>(group, width, t, keep);
    else
        step_group<Keep, row_store::narrow>(group, width, t, keep);
}

}  // namespace

void brain_lanes_set_triple(brain_lane_triples& triples, std::uint32_t lane, const std::uint16_t triple[3]) noexcept {
    const std::uint32_t constants[3] = {triple[0], std::uint32_t{triple[1]} + triple[2], triple[2]};
    for (int k = 0; k < 3; ++k) {
        triples.high[k][lane] = static_cast<std::uint16_t>(constants[k] >> 2);
        triples.low[k][lane] = static_cast<std::uint16_t>(constants[k] & 3u);
    }
}

void brain_lanes_step(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                      std::uint32_t step_mask) noexcept {
    if (width == 0 || width > brain_lanes) return;
    const std::uint32_t every_lane = width == brain_lanes ? 0xFFFFFFFFu : (1u << width) - 1u;
    step_mask &= every_lane;
    if (step_mask == 0) return;
    // keep[l] is 0xFF for a lane that does not step: masked out, or past the
    // group's last lane.
    std::uint8_t keep[brain_lanes];
    for (std::uint32_t l = 0; l < brain_lanes; ++l) keep[l] = (step_mask >> l) & 1u ? 0 : 0xFF;
    if (step_mask == every_lane)
        step_any_group<false>(group, width, triples, keep);
    else
        step_any_group<true>(group, width, triples, keep);
}
