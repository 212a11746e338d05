// The simulation group and the memory arena: making it, its layout, releasing
// it, clearing the brains, and the stored byte blocks of the records.
#include "core/sim_group.h"

#include <cstring>

#include "core/memory.h"

namespace {

// These three change together: arena_make points the group into the arena, and arena_release
// clears them all, so no pointer here outlives its memory.
sim_group the_group{};
std::uint8_t* the_arena = nullptr;
std::uint32_t the_arena_size = 0;

// Low byte first through shifts, so the stored bytes are the same on any host: 0x1234 is written
// as 34 12.
void put16(std::uint8_t* out, std::uint16_t v) noexcept {
    out[0] = static_cast<std::uint8_t>(v & 0xFF);
    out[1] = static_cast<std::uint8_t>(v >> 8);
}

std::uint16_t get16(const std::uint8_t* in) noexcept {
    return static_cast<std::uint16_t>(in[0] | (in[1] << 8));
}

}  // namespace

sim_group& sim_group_get() noexcept { return the_group; }

std::uint8_t* sim_arena() noexcept { return the_arena; }

std::uint32_t arena_size() noexcept { return the_arena_size; }

std::uint8_t* arena_make(std::uint32_t land_offset) noexcept {
    std::uint32_t size = arena_full_size;
    void* block = engine_allocate(size);
    while (!block) {
        size = (size * 3u) >> 2;  // unsigned 32-bit, as the sizes 7864320, 5898240, 4423680
        // With land_offset 0x50000 the floor is 3540560, so 4423680 is the last size tried: the
        // next, 3317760, falls below it.
        if (size < land_offset + arena_min_extra) return nullptr;
        block = engine_allocate(size);
    }
    auto* arena = static_cast<std::uint8_t*>(block);
    std::memset(arena, 0, size);

    // The group is touched only once a request has succeeded. Its counters are left alone, so the
    // clock values sim_init sets beforehand survive.
    sim_group& g = the_group;
    g.land = reinterpret_cast<land_state*>(arena + land_offset);
    g.weather = reinterpret_cast<std::int32_t*>(arena + land_offset + arena_weather_at);
    g.beings = reinterpret_cast<being*>(arena + land_offset + arena_beings_at);
    // A being takes a slot and a brain block, 65576 bytes together; the full arena with
    // land_offset 0x50000 holds 9961452 / 65576 = 151, rounded down.
    g.max_beings = (size - land_offset - arena_beings_at) / (brain_bytes + arena_slot_bytes);
    g.brain_region = arena + land_offset + arena_beings_at + arena_slot_bytes * g.max_beings;
    // The zeroed slots would otherwise all name block 0 and share one brain.
    for (std::uint32_t i = 0; i < g.max_beings; ++i) g.beings[i].brain = static_cast<brain_ref>(i);

    the_arena = arena;
    the_arena_size = size;
    return arena;
}

void arena_release() noexcept {
    engine_release(the_arena);
    the_arena = nullptr;
    the_arena_size = 0;
    the_group = sim_group{};
}

void brains_clear(sim_group& group) noexcept {
    if (!group.brain_region) return;
    std::memset(group.brain_region, 0, static_cast<std::size_t>(group.max_beings) * brain_bytes);
}

void sim_sex_ratio(std::uint32_t& female, std::uint32_t& male) noexcept {
    female = the_group.ratio_female;
    male = the_group.ratio_male;
}

void land_block_write(const land_state& land, std::span<std::uint8_t, land_block_bytes> out) noexcept {
    put16(&out[0], land.time);
    put16(&out[2], land.date[0]);
    put16(&out[4], land.date[1]);
    put16(&out[6], land.genetics[0]);
    put16(&out[8], land.genetics[1]);
}

// The topography stays as it was; sim_init in mode 0 regenerates it from the genetics read here.
void land_block_read(land_state& land, std::span<const std::uint8_t, land_block_bytes> in) noexcept {
    land.time = get16(&in[0]);
    land.date[0] = get16(&in[2]);
    land.date[1] = get16(&in[4]);
    land.genetics[0] = get16(&in[6]);
    land.genetics[1] = get16(&in[8]);
}

void being_block_write(const being& b, std::span<std::uint8_t, being_block_bytes> out) noexcept {
    put16(&out[0], b.location_x);
    put16(&out[2], b.location_y);
    out[4] = b.facing;
    out[5] = b.speed;
    put16(&out[6], b.energy);
    put16(&out[8], b.genetics);
    put16(&out[10], b.date_of_birth);
    put16(&out[12], b.speaking);
    put16(&out[14], b.seed.word[0]);
    put16(&out[16], b.seed.word[1]);
    // The six words take bytes 18 to 29, the last of the 30-byte block.
    for (int k = 0; k < 6; ++k) put16(&out[18 + 2 * k], b.brain_constants[k]);
}

// The brain, state and reserved fields are not stored and keep their values, so the slot still
// names the brain block it had.
void being_block_read(being& b, std::span<const std::uint8_t, being_block_bytes> in) noexcept {
    b.location_x = get16(&in[0]);
    b.location_y = get16(&in[2]);
    b.facing = in[4];
    b.speed = in[5];
    b.energy = get16(&in[6]);
    b.genetics = get16(&in[8]);
    b.date_of_birth = get16(&in[10]);
    b.speaking = get16(&in[12]);
    b.seed.word[0] = get16(&in[14]);
    b.seed.word[1] = get16(&in[16]);
    for (int k = 0; k < 6; ++k) b.brain_constants[k] = get16(&in[18 + 2 * k]);
}
