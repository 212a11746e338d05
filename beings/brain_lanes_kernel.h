// The lane kernel itself: the in-place cellular step of up to 16 brains at
// once, one row (one cell of every lane) at a time, in index order. Each
// lane sees exactly the sequential rule; only independent brains share a
// row. Included by one source per instruction set the program can use
// (brain_lanes.cpp for any processor of the target, brain_lanes_avx2.cpp for
// those with AVX2), each of which gets its own copy: everything here has
// internal linkage.
#pragma once

#include <cstring>
#include <type_traits>

#include "beings/brain_lanes.h"

#if defined(__SSE2__)
#include <immintrin.h>
#endif
#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

// The vectors below are passed and returned between functions that are all
// inlined; the ABI note for a build without AVX does not apply.
#pragma GCC diagnostic ignored "-Wpsabi"

namespace {

constexpr std::uint32_t grid_cells = 32768;
constexpr std::uint32_t grid_mask = grid_cells - 1;  // one ring of 32768 cells

// A row of lanes as bytes, and widened to 16 bits. 16 lanes fill the
// widest vectors of the machines the program is built for (one AVX2
// register of words); 8 or fewer lanes take half of that, their bytes at the
// start of a vector of 16. Vectors of the compiler (GCC and Clang): the
// arithmetic is the plain unsigned arithmetic of each element, wrapping at
// 2^16, and maps onto the machine's vector registers whatever it has,
// without the vectoriser's guesswork.
typedef std::uint8_t row_bytes __attribute__((vector_size(16)));

template <std::size_t Row>
struct row_types {  // Row = 1, 2, 4 or 8
    typedef std::uint16_t words __attribute__((vector_size(16)));
    typedef std::int16_t signed_words __attribute__((vector_size(16)));
};
template <>
struct row_types<16> {
    typedef std::uint16_t words __attribute__((vector_size(32)));
    typedef std::int16_t signed_words __attribute__((vector_size(32)));
};
template <std::size_t Row>
using row_words = typename row_types<Row>::words;

// The first Row bytes of a row (Row = 1, 2, 4 or 8) as the first element of
// a vector: read and written by single loads and stores, never through a
// copy in memory (a narrow store read back wide would stall). A single byte
// travels as a 16-bit element, which every vector unit can insert directly.
template <std::size_t Row>
struct row_piece {
    static_assert(Row == 1 || Row == 2 || Row == 4 || Row == 8);
    using element = std::conditional_t<Row == 8, std::uint64_t,
                                       std::conditional_t<Row == 4, std::uint32_t, std::uint16_t>>;
    typedef element pieces __attribute__((vector_size(16)));
};

// Reads the first Row bytes of a row at `at`; the lanes past them are 0.
template <std::size_t Row>
[[gnu::always_inline]] inline row_bytes load_row(const std::uint8_t* at) noexcept {
    if constexpr (Row == 16) {
        row_bytes v;
        std::memcpy(&v, at, Row);
        return v;
    } else {
        typename row_piece<Row>::element e = 0;
        std::memcpy(&e, at, Row);  // the row's bytes first, in order; the rest 0
        typename row_piece<Row>::pieces v{};
        v[0] = e;
        return reinterpret_cast<row_bytes>(v);
    }
}

template <std::size_t Row>
[[gnu::always_inline]] inline void store_row(std::uint8_t* at, row_bytes v) noexcept {
    if constexpr (Row == 16) {
        std::memcpy(at, &v, Row);
    } else {
        const typename row_piece<Row>::element e = reinterpret_cast<typename row_piece<Row>::pieces>(v)[0];
        std::memcpy(at, &e, Row);
    }
}

// Bytes to words: all 16 lanes for Row 16, the first 8 otherwise. Each is a
// single instruction on x86 with AVX2 (the compiler's own conversions take
// the halves apart and put them together again).
template <std::size_t Row>
[[gnu::always_inline]] inline row_words<Row> widen(row_bytes v) noexcept {
    using words = row_words<Row>;
    if constexpr (Row == 16) {
#if defined(__AVX2__)
        return reinterpret_cast<words>(_mm256_cvtepu8_epi16(reinterpret_cast<__m128i>(v)));
#elif defined(__wasm_simd128__)
        const auto low = reinterpret_cast<row_words<8>>(wasm_u16x8_extend_low_u8x16(reinterpret_cast<v128_t>(v)));
        const auto high = reinterpret_cast<row_words<8>>(wasm_u16x8_extend_high_u8x16(reinterpret_cast<v128_t>(v)));
        return __builtin_shufflevector(low, high, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
#else
        return __builtin_convertvector(v, words);
#endif
    } else {
#if defined(__AVX2__)
        return reinterpret_cast<words>(_mm_cvtepu8_epi16(reinterpret_cast<__m128i>(v)));
#elif defined(__SSE2__)
        return reinterpret_cast<words>(_mm_unpacklo_epi8(reinterpret_cast<__m128i>(v), _mm_setzero_si128()));
#elif defined(__wasm_simd128__)
        return reinterpret_cast<words>(wasm_u16x8_extend_low_u8x16(reinterpret_cast<v128_t>(v)));
#else
        return __builtin_convertvector(__builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7), words);
#endif
    }
}

// Words of 0..255 back to bytes, in the lanes `widen` took them from.
template <std::size_t Row>
[[gnu::always_inline]] inline row_bytes narrow(row_words<Row> v) noexcept {
    if constexpr (Row == 16) {
#if defined(__AVX2__)
        const __m256i w = reinterpret_cast<__m256i>(v);
        return reinterpret_cast<row_bytes>(_mm_packus_epi16(_mm256_castsi256_si128(w), _mm256_extracti128_si256(w, 1)));
#elif defined(__wasm_simd128__)
        const auto low = __builtin_shufflevector(v, v, 0, 1, 2, 3, 4, 5, 6, 7);
        const auto high = __builtin_shufflevector(v, v, 8, 9, 10, 11, 12, 13, 14, 15);
        return reinterpret_cast<row_bytes>(
            wasm_u8x16_narrow_i16x8(reinterpret_cast<v128_t>(low), reinterpret_cast<v128_t>(high)));
#else
        return __builtin_convertvector(v, row_bytes);
#endif
    } else {
#if defined(__SSE2__)
        const auto w = reinterpret_cast<__m128i>(v);
        return reinterpret_cast<row_bytes>(_mm_packus_epi16(w, w));
#elif defined(__wasm_simd128__)
        const auto w = reinterpret_cast<v128_t>(v);
        return reinterpret_cast<row_bytes>(wasm_u8x16_narrow_i16x8(w, w));
#else
        const auto b = reinterpret_cast<row_bytes>(v);
        return __builtin_shufflevector(b, b, 0, 2, 4, 6, 8, 10, 12, 14, 0, 2, 4, 6, 8, 10, 12, 14);
#endif
    }
}

// Whether a vector of words fits one register of the machine: then the
// kernel can afford to keep the products of a row's other cells apart from
// the product of `left` (below); where it does not, the registers run out
// and the folded form is faster. WebAssembly's row of 16 words takes two of
// its 128-bit vectors, yet the unfolded form measured 4 % faster there (the
// machines under it have registers enough).
template <typename V>
inline constexpr bool one_register =
#if defined(__AVX2__)
    sizeof(V) <= 32;
#elif defined(__x86_64__) || defined(__i386__)
    sizeof(V) <= 16;
#elif defined(__wasm_simd128__)
    sizeof(V) <= 32;
#else
    false;
#endif

// The chain as carried from one row to the next: in words where they fit
// one register, which keeps the conversions off it; else in bytes, one
// register fewer to keep where there are too few.
template <std::size_t Row>
using row_chain = std::conditional_t<one_register<row_words<Row>>, row_words<Row>, row_bytes>;

template <std::size_t Row>
[[gnu::always_inline]] inline row_chain<Row> chain_from_bytes(row_bytes b) noexcept {
    if constexpr (one_register<row_words<Row>>) return widen<Row>(b);
    else return b;
}

template <std::size_t Row>
[[gnu::always_inline]] inline row_bytes chain_bytes(row_chain<Row> c) noexcept {
    if constexpr (one_register<row_words<Row>>) return narrow<Row>(c);
    else return c;
}

template <std::size_t Row>
[[gnu::always_inline]] inline row_words<Row> chain_words(row_chain<Row> c) noexcept {
    if constexpr (one_register<row_words<Row>>) return c;
    else return widen<Row>(c);
}

// The chain on to the next row from a row's new values, as words and bytes.
template <std::size_t Row>
[[gnu::always_inline]] inline row_chain<Row> chain_of(row_words<Row> fresh, row_bytes out) noexcept {
    if constexpr (one_register<row_words<Row>>) return fresh;
    else return out;
}

// An empty barrier: the compiler must take `v` as computed here. It keeps
// the products of the row's other cells apart from the product of `left`,
// which it would otherwise fold back into one product of their sum, one
// addition longer on the chain.
template <typename V>
[[gnu::always_inline]] inline void as_computed(V& v) noexcept {
#if defined(__x86_64__) || defined(__i386__)
    asm("" : "+x"(v));
#else
    (void)v;
#endif
}

// Per byte, `a` where `mask` is 0xFF and `b` where it is 0: one instruction
// where the machine has a byte blend (x86 from SSE4.1) or a bit select
// (WebAssembly), else three.
[[gnu::always_inline]] inline row_bytes select_bytes(row_bytes mask, row_bytes a, row_bytes b) noexcept {
#if defined(__SSE4_1__)
    return reinterpret_cast<row_bytes>(_mm_blendv_epi8(reinterpret_cast<__m128i>(b), reinterpret_cast<__m128i>(a),
                                                       reinterpret_cast<__m128i>(mask)));
#elif defined(__wasm_simd128__)
    return reinterpret_cast<row_bytes>(wasm_v128_bitselect(reinterpret_cast<v128_t>(a), reinterpret_cast<v128_t>(b),
                                                           reinterpret_cast<v128_t>(mask)));
#else
    return (a & mask) | (b & ~mask);
#endif
}

// The lanes' constants as vectors, read once per run of cells.
template <std::size_t Row>
struct row_constants {
    row_words<Row> high[3];
    row_words<Row> low[3];
    row_bytes keep;  // 0xFF in a lane that keeps its bytes, else 0
};

template <std::size_t Row>
row_constants<Row> constants_of(const brain_lane_triples& t, const std::uint8_t* keep) noexcept {
    row_constants<Row> k{};
    for (int j = 0; j < 3; ++j) {
        std::memcpy(&k.high[j], t.high[j], sizeof(k.high[j]));
        std::memcpy(&k.low[j], t.low[j], sizeof(k.low[j]));
    }
    std::memcpy(&k.keep, keep, sizeof(k.keep));
    return k;
}

// One row's results: the new current and previous rows, and every lane's new
// value before the keep choice, still in 16 bits: the next row's `left` (a
// kept lane's chain leads only to bytes it keeps, so the choice stays off
// the chain, and so do the conversions to bytes).
template <std::size_t Row>
struct row_result {
    row_bytes cur;
    row_bytes prev;
    row_chain<Row> left;
};

// One row: the new cells of every lane from the row's neighbours. `left` is
// cell i - 1 as just computed (kept in a register, it carries the chain);
// `up` (i - 32) and `front` (i - 1024) already hold new values, `right`,
// `down` and `back` old ones, except across the ring's end where the rule
// says otherwise and the caller's indices take care of it. `cur` and `prev`
// are the row's current and previous cells. With Keep, lanes whose keep byte
// is 0xFF get their bytes back unchanged.
template <bool Keep, std::size_t Row>
[[gnu::always_inline]] inline row_result<Row> step_row(const row_constants<Row>& k, row_chain<Row> chain,
                                                       row_bytes right, row_bytes up, row_bytes down, row_bytes front,
                                                       row_bytes back, row_bytes cur, row_bytes prev) noexcept {
    // 16-bit arithmetic (see brain_lane_triples). The chain from one row's
    // `left` to the next limits the speed, so where the registers allow,
    // all that does not depend on `left` is summed apart; on the chain
    // remain one product per part, the additions, the low part's shift and
    // the final shift. The low part is a small exact signed number (its
    // constants are 0..3), so taking its product in two pieces changes
    // nothing.
    using Words = row_words<Row>;
    using signed_words = typename row_types<Row>::signed_words;
    const Words left = chain_words<Row>(chain);
    const Words rest = widen<Row>(right) + widen<Row>(up) + widen<Row>(down) + widen<Row>(front) + widen<Row>(back);
    const Words c = widen<Row>(cur);
    const Words p = widen<Row>(prev);
    Words high;
    signed_words low;
    if constexpr (one_register<Words>) {
        Words high_rest = k.high[0] * rest + k.high[1] * c - k.high[2] * p;
        Words low_rest = k.low[0] * rest + k.low[1] * c - k.low[2] * p;
        as_computed(high_rest);
        as_computed(low_rest);
        high = k.high[0] * left + high_rest;
        low = reinterpret_cast<signed_words>(k.low[0] * left + low_rest);
    } else {
        const Words sum = left + rest;
        high = k.high[0] * sum + (k.high[1] * c - k.high[2] * p);
        low = reinterpret_cast<signed_words>(k.low[0] * sum + (k.low[1] * c - k.low[2] * p));
    }
    const Words fresh = (high + reinterpret_cast<Words>(low >> 2)) >> 8;  // 0..255
    const row_bytes out = narrow<Row>(fresh);
    const row_chain<Row> next = chain_of<Row>(fresh, out);
    if constexpr (Keep) {
        return {select_bytes(k.keep, cur, out), select_bytes(k.keep, prev, cur), next};
    } else {
        return {out, cur, next};
    }
}

// One group being stepped: its two grids, its lane count, the lanes'
// constants and keep bytes, and the chain: cell i - 1 of every lane as just
// computed, carried from one run of cells to the next.
struct group_step {
    std::uint8_t* cur;
    std::uint8_t* prev;
    std::size_t width;
    const brain_lane_triples* triples;
    const std::uint8_t* keep;
    std::uint8_t left[brain_lanes];
};

// Writes the first `width` bytes (fewer than a full row) of a row, in pieces
// of 8, 4, 2 and 1 bytes, so that no byte past the group's last lane is touched.
template <std::size_t Row>
[[gnu::always_inline]] inline void store_narrow_row(std::uint8_t* to, const std::uint8_t* row,
                                                    std::size_t width) noexcept {
    std::size_t at = 0;
    if (Row > 8 && (width & 8u)) {
        std::memcpy(to + at, row + at, 8);
        at += 8;
    }
    if (Row > 4 && (width & 4u)) {
        std::memcpy(to + at, row + at, 4);
        at += 4;
    }
    if (Row > 2 && (width & 2u)) {
        std::memcpy(to + at, row + at, 2);
        at += 2;
    }
    if (Row > 1 && (width & 1u)) to[at] = row[at];
}

// Rows are read and written Row bytes at a time: 16, 8, 4, 2 or 1, the
// least of these that holds the group's lanes. When the group has fewer
// lanes than that (Overlap), the bytes past its last lane belong to the rows
// that follow, which have not been reached: with Keep they are computed as
// kept lanes and written back exactly as read; without, every row but the
// run's last writes them as computed, and the next row, which read them
// before, writes them again. Such a group's current row and its
// previous-grid row are read once, before the row before them is written,
// and carried, so that no read overlaps the write just made (which would
// stall it); since Row is below twice the lane count, the row after next
// does not overlap that write either.
//
// Cells first..last - 1 of a group, in order. Low: i - 1, i - 32 and i - 1024
// may wrap to the end; High: i + 1, i + 32 and i + 1024 may wrap to the start.
template <bool Keep, std::size_t Row, bool Overlap, bool Low, bool High>
void step_cells(group_step& g, std::uint32_t first, std::uint32_t last) noexcept {
    const std::size_t w = Overlap ? g.width : Row;
    const row_constants<Row> k = constants_of<Row>(*g.triples, g.keep);
    const std::uint8_t* cur = g.cur;
    // The chain and the carried rows live in locals, not in `g`: stores
    // through the rows' byte pointers could alias `g`, which would send them
    // through memory every row.
    row_chain<Row> left = chain_from_bytes<Row>(load_row<Row>(g.left));
    row_bytes here{};
    row_bytes here_prev{};
    if constexpr (Overlap) {
        here = load_row<Row>(g.cur + w * first);
        here_prev = load_row<Row>(g.prev + w * first);
    }
    for (std::uint32_t i = first; i < last; ++i) {
        const std::uint32_t up = Low ? (i - 32) & grid_mask : i - 32;
        const std::uint32_t front = Low ? (i - 1024) & grid_mask : i - 1024;
        const std::uint32_t right = High ? (i + 1) & grid_mask : i + 1;
        const std::uint32_t down = High ? (i + 32) & grid_mask : i + 32;
        const std::uint32_t back = High ? (i + 1024) & grid_mask : i + 1024;
        std::uint8_t* row = g.cur + w * i;
        std::uint8_t* row_prev = g.prev + w * i;
        const row_bytes next = load_row<Row>(cur + w * right);
        if constexpr (Overlap) {
            const bool more = i + 1 < last;  // the next row is this run's
            const row_bytes next_prev = more ? load_row<Row>(row_prev + w) : row_bytes{};
            const row_bytes up_row = load_row<Row>(cur + w * up);
            const row_bytes down_row = load_row<Row>(cur + w * down);
            const row_bytes front_row = load_row<Row>(cur + w * front);
            const row_bytes back_row = load_row<Row>(cur + w * back);
            // Without Keep (every lane of the group steps) the bytes past the
            // last lane are written as computed, not as read: they are the
            // next row's first lanes, read already (`next`, `next_prev`) and
            // written again with that row. The run's last row keeps them.
            row_result<Row> r;
            if (!Keep && more)
                r = step_row<false, Row>(k, left, next, up_row, down_row, front_row, back_row, here, here_prev);
            else
                r = step_row<true, Row>(k, left, next, up_row, down_row, front_row, back_row, here, here_prev);
            store_row<Row>(row_prev, r.prev);
            store_row<Row>(row, r.cur);
            here = next;
            here_prev = next_prev;
            left = r.left;
        } else {
            const row_result<Row> r =
                step_row<Keep, Row>(k, left, next, load_row<Row>(cur + w * up), load_row<Row>(cur + w * down),
                                    load_row<Row>(cur + w * front), load_row<Row>(cur + w * back),
                                    load_row<Row>(row), load_row<Row>(row_prev));
            store_row<Row>(row_prev, r.prev);
            store_row<Row>(row, r.cur);
            left = r.left;
        }
    }
    store_row<Row>(g.left, chain_bytes<Row>(left));
}

// The last rows of a group with fewer lanes than Row, whose previous-grid
// row has fewer than Row bytes of the group left: read through a copy of the
// bytes that are there and written lane by lane. Since Row is below twice
// the lane count, that is the last row alone.
template <std::size_t Row>
void step_tail_cells(group_step& g, std::uint32_t first, std::uint32_t last) noexcept {
    const std::size_t w = g.width;
    const std::size_t group_bytes = w * 2 * grid_cells;
    const row_constants<Row> k = constants_of<Row>(*g.triples, g.keep);
    const std::uint8_t* cur = g.cur;
    row_chain<Row> left = chain_from_bytes<Row>(load_row<Row>(g.left));
    for (std::uint32_t i = first; i < last; ++i) {
        const std::uint32_t right = (i + 1) & grid_mask;
        const std::uint32_t down = (i + 32) & grid_mask;
        const std::uint32_t back = (i + 1024) & grid_mask;
        std::uint8_t* row = g.cur + w * i;
        std::uint8_t* row_prev = g.prev + w * i;
        row_bytes prev{};
        std::memcpy(&prev, row_prev, group_bytes - w * (grid_cells + i));
        const row_result<Row> r =
            step_row<true, Row>(k, left, load_row<Row>(cur + w * right), load_row<Row>(cur + w * (i - 32)),
                                load_row<Row>(cur + w * down), load_row<Row>(cur + w * (i - 1024)),
                                load_row<Row>(cur + w * back), load_row<Row>(row), prev);
        std::uint8_t out[2][Row];
        std::memcpy(out[0], &r.prev, Row);
        std::memcpy(out[1], &r.cur, Row);
        store_narrow_row<Row>(row_prev, out[0], w);
        store_narrow_row<Row>(row, out[1], w);
        left = r.left;
    }
}

// One whole step of a group.
template <bool Keep, std::size_t Row>
void step_group(std::uint8_t* group, std::size_t width, const brain_lane_triples& t,
                const std::uint8_t* keep) noexcept {
    group_step g{group, group + width * grid_cells, width, &t, keep, {}};
    // The chain into row 0: cell 32767, still old.
    std::memcpy(g.left, group + width * grid_mask, Row);
    if (width == Row) {
        step_cells<Keep, Row, false, true, false>(g, 0, 1024);
        step_cells<Keep, Row, false, false, false>(g, 1024, grid_cells - 1024);
        step_cells<Keep, Row, false, false, true>(g, grid_cells - 1024, grid_cells);
        return;
    }
    // Fewer lanes than Row: the bytes past the last lane belong to the rows
    // that follow (see step_cells). The rows from `whole` on (the last one)
    // are the tail.
    std::uint32_t whole = grid_cells;
    while (width * (grid_cells + whole - 1) + Row > width * 2 * grid_cells) --whole;
    step_cells<Keep, Row, true, true, false>(g, 0, 1024);
    step_cells<Keep, Row, true, false, false>(g, 1024, grid_cells - 1024);
    step_cells<Keep, Row, true, false, true>(g, grid_cells - 1024, whole);
    if (whole < grid_cells) step_tail_cells<Row>(g, whole, grid_cells);
}

template <bool Keep>
void step_any_group(std::uint8_t* group, std::size_t width, const brain_lane_triples& t,
                    const std::uint8_t* keep) noexcept {
    if (width > 8)
        step_group<Keep, 16>(group, width, t, keep);
    else if (width > 4)
        step_group<Keep, 8>(group, width, t, keep);
    else if (width > 2)
        step_group<Keep, 4>(group, width, t, keep);
    else if (width == 2)
        step_group<Keep, 2>(group, width, t, keep);
    else
        step_group<Keep, 1>(group, width, t, keep);
}

// The kernel's entry, as brain_lanes_step describes it.
void step_lanes(std::uint8_t* group, std::uint32_t width, const brain_lane_triples& triples,
                std::uint32_t step_mask) noexcept {
    if (width == 0 || width > brain_lanes) return;
    // One bit per lane of the group: a full group's mask is 0xFFFF, as the
    // brain pass makes it, and takes the path without keep bytes.
    static_assert(brain_lanes < 32, "a lane mask of 32 bits");
    const std::uint32_t every_lane = (1u << width) - 1u;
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

}  // namespace
