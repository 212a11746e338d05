// The brain: where each block lies in the group's brain region, the cell
// accessors, the per-cycle pass with its random poke, the in-place cellular
// step, the process-wide mode, the hash and the six-letter signature.
#include "beings/brain.h"

#include <cstring>

#include "beings/behaviour.h"
#include "beings/brain_lanes.h"
#include "core/arith.h"
#include "core/worker_pool.h"

namespace {

std::uint8_t the_brain_mode = 3;

// The region holds max_beings blocks (65536 bytes each) laid out in groups of
// brain_lanes (16) interleaved brains (see brain_lanes.h): cell i of block b
// is byte width * i + lane of its group, so the brain pass steps 16 brains at once.
// Slot i owns block i when the arena is made; removal exchanges references,
// never bytes. `block` must be below max_beings.
struct block_view {
    std::uint8_t* first;  // cell 0
    std::size_t stride;   // bytes from one cell to the next: the group's width
};

block_view block_at(const sim_group& group, brain_ref block) noexcept {
    const brain_lane_place at = brain_lanes_place(group.max_beings, block);
    return {group.brain_region + at.group_start + at.lane, at.width};
}

// The skip triple: c1 = 1024 alone keeps every cell as it is.
constexpr std::uint16_t identity_triple[3] = {0, 1024, 0};

constexpr std::uint32_t grid_mask = brain_grid_cells - 1;  // the grid is one ring of 32768 cells

// New value of cell i from its neighbour sum, its value and its previous value.
inline std::uint8_t cell_rule(std::int32_t c0, std::int32_t c12, std::int32_t c2, std::int32_t sum, std::int32_t c,
                              std::int32_t p) noexcept {
    // Bounded for 16-bit constants: |c0 S| < 2^27, |(c1 + c2) c| < 2^26, |c2 p| < 2^24.
    return static_cast<std::uint8_t>(floor_shift(c0 * sum + c12 * c - c2 * p, 10) & 255);
}

// Cells first..last - 1 where any neighbour may lie across the ring's ends.
void step_run_wrapped(std::uint8_t* cur, std::uint8_t* prev, std::uint32_t first, std::uint32_t last, std::int32_t c0,
                      std::int32_t c12, std::int32_t c2) noexcept {
    for (std::uint32_t i = first; i < last; ++i) {
        const std::int32_t sum = cur[(i - 1) & grid_mask] + cur[(i + 1) & grid_mask] + cur[(i - 32) & grid_mask] +
                                 cur[(i + 32) & grid_mask] + cur[(i - 1024) & grid_mask] +
                                 cur[(i + 1024) & grid_mask];
        const std::int32_t c = cur[i];
        const std::int32_t p = prev[i];
        prev[i] = static_cast<std::uint8_t>(c);
        cur[i] = cell_rule(c0, c12, c2, sum, c, p);
    }
}

// Cells first..last - 1 whose six neighbours all lie inside the ring.
void step_run_inner(std::uint8_t* cur, std::uint8_t* prev, std::uint32_t first, std::uint32_t last, std::int32_t c0,
                    std::int32_t c12, std::int32_t c2) noexcept {
    for (std::uint32_t i = first; i < last; ++i) {
        const std::int32_t sum = cur[i - 1] + cur[i + 1] + cur[i - 32] + cur[i + 32] + cur[i - 1024] + cur[i + 1024];
        const std::int32_t c = cur[i];
        const std::int32_t p = prev[i];
        prev[i] = static_cast<std::uint8_t>(c);
        cur[i] = cell_rule(c0, c12, c2, sum, c, p);
    }
}

constexpr char signature_alphabet[] = "2346789CEFKLNPTUVY";  // digit values 0..17

}  // namespace

std::uint8_t brain_cell(const sim_group& group, brain_ref block, std::uint32_t index) noexcept {
    if (block >= group.max_beings) return 0;
    const block_view v = block_at(group, block);
    return v.first[v.stride * (index & (brain_bytes - 1))];
}

void brain_cell_set(sim_group& group, brain_ref block, std::uint32_t index, std::uint8_t value) noexcept {
    if (block >= group.max_beings) return;
    const block_view v = block_at(group, block);
    v.first[v.stride * (index & (brain_bytes - 1))] = value;
}

void brain_block_copy(const sim_group& group, brain_ref block, std::span<std::uint8_t, brain_bytes> out) noexcept {
    if (block >= group.max_beings) {
        std::memset(out.data(), 0, brain_bytes);
        return;
    }
    const block_view v = block_at(group, block);
    for (std::uint32_t i = 0; i < brain_bytes; ++i) out[i] = v.first[v.stride * i];
}

void brain_block_changes(const sim_group& group, brain_ref block,
                         std::span<std::uint8_t, brain_grid_cells> out) noexcept {
    if (block >= group.max_beings) {
        std::memset(out.data(), 0, brain_grid_cells);
        return;
    }
    const block_view v = block_at(group, block);
    const std::uint8_t* current = v.first;
    const std::uint8_t* previous = v.first + v.stride * brain_grid_cells;
    for (std::uint32_t i = 0; i < brain_grid_cells; ++i)
        out[i] = ((current[v.stride * i] ^ previous[v.stride * i]) >> 5) != 0 ? 1 : 0;
}

void brain_block_load(sim_group& group, brain_ref block, std::span<const std::uint8_t, brain_bytes> in) noexcept {
    if (block >= group.max_beings) return;
    const block_view v = block_at(group, block);
    for (std::uint32_t i = 0; i < brain_bytes; ++i) v.first[v.stride * i] = in[i];
}

void brain_step(std::span<std::uint8_t, brain_bytes> brain, const std::uint16_t triple[3]) noexcept {
    std::uint8_t* cur = brain.data();
    std::uint8_t* prev = cur + brain_grid_cells;
    const std::int32_t c0 = triple[0];
    const std::int32_t c12 = std::int32_t{triple[1]} + std::int32_t{triple[2]};
    const std::int32_t c2 = triple[2];
    // In place and in index order: a neighbour below i (or wrapped past the
    // end) already holds its new value. Only the first and last 1024 cells
    // have neighbours across the ring's ends.
    step_run_wrapped(cur, prev, 0, 1024, c0, c12, c2);
    step_run_inner(cur, prev, 1024, brain_grid_cells - 1024, c0, c12, c2);
    step_run_wrapped(cur, prev, brain_grid_cells - 1024, brain_grid_cells, c0, c12, c2);
}

void set_brain_mode(std::uint8_t mode) noexcept { the_brain_mode = mode; }

std::uint8_t brain_mode() noexcept { return the_brain_mode; }

void brain_triple(const sim_group& group, std::uint32_t index, std::uint16_t triple[3]) noexcept {
    const being& b = group.beings[index];
    const std::uint16_t* chosen = awake_level(group, index) != 0 ? &b.brain_constants[0] : &b.brain_constants[3];
    triple[0] = chosen[0];
    triple[1] = chosen[1];
    triple[2] = chosen[2];
    // Products in 32 bits, results kept to 16 bits.
    if (the_brain_mode == 1) {
        triple[0] = 0;
        triple[1] = 500;
        triple[2] = static_cast<std::uint16_t>((std::uint32_t{triple[2]} * 5u) >> 3);
    } else if (the_brain_mode == 2) {
        triple[0] = static_cast<std::uint16_t>((std::uint32_t{triple[0]} * 9u) >> 3);
        triple[1] = 82;
        triple[2] = 0;
    }
}

namespace {

// The groups the lane kernel steps at once: enough for every region an arena
// can hold (at most 156 blocks); a larger hand-made region takes the plain path.
constexpr std::uint32_t pass_groups_max = 16;

// A being's poke: the current-grid cell and its value.
struct brain_poke {
    std::uint16_t cell;  // 0..32767
    std::uint8_t value;
};

constexpr std::uint16_t no_owner = 0xFFFF;

// What one brain pass hands to the pool: the groups that hold a living
// being's block, and for each block the slot of the being that owns it.
struct pass_work {
    sim_group* group;
    std::uint8_t order[pass_groups_max];  // the groups to step, the last group first
    std::uint16_t owner[pass_groups_max * brain_lanes];  // slot owning the block, or no_owner
};

// The pass's tables, kept between cycles so that it allocates nothing; one
// pass at a time, as one cycle runs at a time.
pass_work the_pass;
std::uint8_t plain_block[brain_bytes];  // the plain path's working copy

bool same_triple(const std::uint16_t a[3], const std::uint16_t b[3]) noexcept {
    return a[0] == b[0] && a[1] == b[1] && a[2] == b[2];
}

// Being i's draws of the pass, in its fixed order: its triple; nothing more
// when the triple would change nothing; otherwise the poke's position drawn
// from its seed (also without a brain, so the seed advances the same either
// way) and, with a brain, the poked value. True when its block is to be
// poked and then stepped with `triple`. Touches being i's seed alone, so the
// draws of different beings may be made in any order, on any thread.
bool draw_being(sim_group& group, std::uint32_t i, std::uint16_t triple[3], brain_poke& poke) noexcept {
    brain_triple(group, i, triple);
    if (same_triple(triple, identity_triple)) return false;
    being& b = group.beings[i];
    const std::uint16_t where = random16(b.seed);
    if (b.brain >= group.max_beings) return false;  // no_brain
    poke.cell = static_cast<std::uint16_t>(where & grid_mask);
    poke.value = static_cast<std::uint8_t>(random16(b.seed) & 255u);
    return true;
}

// Job j makes the draws of the beings whose blocks lie in the j-th group of
// the list, then pokes and steps their lanes: the draws here, beside the
// group's bytes, rather than one after the other before the pool starts.
void step_group_job(void* context, std::uint32_t j) noexcept {
    pass_work& work = *static_cast<pass_work*>(context);
    const std::uint32_t g = work.order[j];
    sim_group& group = *work.group;
    const brain_lane_place at = brain_lanes_place(group.max_beings, g * brain_lanes);
    brain_lane_triples triples{};
    brain_poke pokes[brain_lanes] = {};
    std::uint32_t mask = 0;
    for (std::uint32_t lane = 0; lane < at.width; ++lane) {
        const std::uint16_t slot = work.owner[g * brain_lanes + lane];
        std::uint16_t triple[3];
        if (slot == no_owner || !draw_being(group, slot, triple, pokes[lane])) continue;
        brain_lanes_set_triple(triples, lane, triple);
        mask |= 1u << lane;
    }
    std::uint8_t* lanes = group.brain_region + at.group_start;
    for (std::uint32_t lane = 0; lane < at.width; ++lane)
        if ((mask >> lane) & 1u) lanes[brain_lanes_offset(at.width, lane, pokes[lane].cell)] = pokes[lane].value;
    brain_lanes_step(lanes, at.width, triples, mask);
}

// True when every living being's block is its own, as removal keeps them,
// and the region fits the lane pass's tables; then `owner` names each
// block's being. `brainless` counts the living beings without a brain.
bool blocks_fit_lanes(const sim_group& group, pass_work& work, std::uint32_t& brainless) noexcept {
    if (group.max_beings > pass_groups_max * brain_lanes) return false;
    brainless = 0;
    for (std::uint32_t b = 0; b < group.max_beings; ++b) work.owner[b] = no_owner;
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        const brain_ref block = group.beings[i].brain;
        if (block >= group.max_beings) {
            ++brainless;
            continue;
        }
        if (work.owner[block] != no_owner) return false;
        work.owner[block] = static_cast<std::uint16_t>(i);
    }
    return true;
}

// The rule one being at a time: for a region the lane pass does not cover,
// or beings that share a block (which removal never leaves behind).
void brain_pass_plain(sim_group& group) noexcept {
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        std::uint16_t triple[3];
        brain_poke poke{};
        if (!draw_being(group, i, triple, poke)) continue;
        const brain_ref block = group.beings[i].brain;
        brain_cell_set(group, block, poke.cell, poke.value);
        brain_block_copy(group, block, plain_block);
        brain_step(plain_block, triple);
        brain_block_load(group, block, plain_block);
    }
}

}  // namespace

void brain_pass(sim_group& group) noexcept {
    pass_work& work = the_pass;
    std::uint32_t brainless = 0;
    if (!blocks_fit_lanes(group, work, brainless)) {
        brain_pass_plain(group);
        return;
    }
    // A being without a brain still makes its draw, here; every other
    // being's draws, poke and step are made by its group's job. The groups
    // are independent, so they go to the pool.
    if (brainless > 0) {
        for (std::uint32_t i = 0; i < group.number_beings; ++i) {
            if (group.beings[i].brain < group.max_beings) continue;
            std::uint16_t triple[3];
            brain_poke poke{};
            (void)draw_being(group, i, triple, poke);
        }
    }
    work.group = &group;
    // One job per group that holds a living being's block, so the pool calls
    // no thread for a group with nothing to do. The last group first:
    // narrower, but not quicker.
    const std::uint32_t groups = (group.max_beings + brain_lanes - 1) / brain_lanes;
    std::uint32_t steps = 0;
    for (std::uint32_t g = groups; g-- > 0;) {
        bool owned = false;
        for (std::uint32_t lane = 0; lane < brain_lanes && g * brain_lanes + lane < group.max_beings; ++lane)
            owned = owned || work.owner[g * brain_lanes + lane] != no_owner;
        if (owned) work.order[steps++] = static_cast<std::uint8_t>(g);
    }
    pool_run(steps, step_group_job, &work);
}

namespace {

std::int32_t hash_step(std::int32_t h, std::uint8_t b) noexcept {
    h ^= wrap_mul(b, 2147483647);
    if (h & 1) return floor_shift(h, 19);
    return (wrap_shl(h, 5) & 341) | floor_shift(h, 26);
}

}  // namespace

std::int32_t brain_hash(const std::uint8_t* bytes, std::uint32_t length) noexcept {
    std::int32_t h = 0;
    for (std::uint32_t k = 0; k < length; ++k) h = hash_step(h, bytes[k]);
    return h;
}

void brain_signature_of_hash(std::int32_t hash, char text[12]) noexcept {
    if (hash == 0) {
        text[0] = '\0';
        return;
    }
    // The hash is read as an unsigned 32-bit number, so a negative hash has
    // base-18 digits like any other (-1 reads as 4294967295).
    std::uint32_t rest = static_cast<std::uint32_t>(hash);
    for (int k = 0; k < 6; ++k) {
        text[2 * k] = signature_alphabet[rest % 18u];
        text[2 * k + 1] = k < 5 ? ' ' : '\0';
        rest /= 18u;
    }
}

void brain_signature(const sim_group& group, const being& b, char text[12], std::int32_t flag) noexcept {
    std::int32_t h = 0;
    if (flag != -1 && b.brain < group.max_beings) {
        // The block's bytes in index order, as brain_hash would take them.
        const block_view v = block_at(group, b.brain);
        for (std::uint32_t i = 0; i < brain_bytes; ++i) h = hash_step(h, v.first[v.stride * i]);
    }
    brain_signature_of_hash(h, text);
}
