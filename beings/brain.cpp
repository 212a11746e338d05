// The brain: where each block lies in the group's brain region, the cell
// accessors, the per-cycle pass with its random poke, the in-place cellular
// step, the process-wide mode, the hash and the six-letter signature.
#include "beings/brain.h"

#include <cstring>

#include "beings/behaviour.h"
#include "core/arith.h"

namespace {

std::uint8_t the_brain_mode = 3;

// Block b lies at brain_region + 65536 b: slot i owns block i when the arena
// is made, and removal exchanges references, never bytes.
std::uint8_t* block_bytes(const sim_group& group, brain_ref block) noexcept {
    return group.brain_region + static_cast<std::size_t>(block) * brain_bytes;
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
    return block_bytes(group, block)[index & (brain_bytes - 1)];
}

void brain_cell_set(sim_group& group, brain_ref block, std::uint32_t index, std::uint8_t value) noexcept {
    block_bytes(group, block)[index & (brain_bytes - 1)] = value;
}

void brain_block_copy(const sim_group& group, brain_ref block, std::span<std::uint8_t, brain_bytes> out) noexcept {
    std::memcpy(out.data(), block_bytes(group, block), brain_bytes);
}

void brain_block_load(sim_group& group, brain_ref block, std::span<const std::uint8_t, brain_bytes> in) noexcept {
    std::memcpy(block_bytes(group, block), in.data(), brain_bytes);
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

void brain_pass(sim_group& group) noexcept {
    for (std::uint32_t i = 0; i < group.number_beings; ++i) {
        std::uint16_t triple[3];
        brain_triple(group, i, triple);
        if (triple[0] == identity_triple[0] && triple[1] == identity_triple[1] && triple[2] == identity_triple[2])
            continue;  // the step would change nothing: no poke, no draw
        being& b = group.beings[i];
        // The poke's position is drawn even without a brain, so the seed
        // advances the same either way.
        const std::uint16_t where = random16(b.seed);
        if (b.brain == no_brain) continue;
        const auto what = static_cast<std::uint8_t>(random16(b.seed) & 255u);
        std::uint8_t* block = block_bytes(group, b.brain);
        block[where & grid_mask] = what;
        brain_step(std::span<std::uint8_t, brain_bytes>(block, brain_bytes), triple);
    }
}

std::int32_t brain_hash(const std::uint8_t* bytes, std::uint32_t length) noexcept {
    std::int32_t h = 0;
    for (std::uint32_t k = 0; k < length; ++k) {
        h ^= wrap_mul(bytes[k], 2147483647);
        if (h & 1)
            h = floor_shift(h, 19);
        else
            h = (wrap_shl(h, 5) & 341) | floor_shift(h, 26);
    }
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
    if (flag != -1 && b.brain != no_brain) h = brain_hash(block_bytes(group, b.brain), brain_bytes);
    brain_signature_of_hash(h, text);
}
