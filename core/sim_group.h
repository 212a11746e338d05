// The simulation's records and its one memory arena: the simulation group,
// the land record with its topography, the being record, and their layout.
#pragma once

#include <cstdint>
#include <span>
#include <type_traits>

#include "core/random.h"

// Offsets the interface passes when it makes the arena: the land record starts
// at 0x50000 (after the two pixel buffers) and land generation uses the map
// buffer at 0x40000 as its 65536-byte scratch area.
inline constexpr std::uint32_t arena_land_offset = 0x50000;
inline constexpr std::uint32_t arena_scratch_offset = 0x40000;
inline constexpr std::uint32_t arena_full_size = 10485760;  // 10 MiB, the first request

// Offsets from the land offset.
inline constexpr std::uint32_t arena_topography_at = 16;
inline constexpr std::uint32_t arena_weather_at = 65552;
inline constexpr std::uint32_t arena_beings_at = 196628;
inline constexpr std::uint32_t arena_slot_bytes = 40;     // one being slot
inline constexpr std::uint32_t brain_bytes = 65536;       // one brain block
inline constexpr std::uint32_t arena_min_extra = 3212880; // smallest size = land offset + this

inline constexpr std::uint32_t weather_integers = 32769;  // 128 x 128 x (P, D) + running sum
inline constexpr std::uint32_t land_block_bytes = 10;     // stored: time, date[2], genetics[2]
inline constexpr std::uint32_t being_block_bytes = 30;    // stored: location_x .. brain_constants

// The land record: the minute of the day, the day and century, the land seed,
// and the 256 x 256 height map that follows the record in the arena (height of
// map cell (x, y) at x + 256 y; below 128 is water). Held as one record so the
// topography sits exactly 16 bytes after the record's start, as in the layout.
struct land_state {
    std::uint16_t time;         // 0..1439
    std::uint16_t date[2];      // [0] day 0..36399, [1] century 0..65535
    std::uint16_t genetics[2];  // land seed
    std::uint8_t reserved[6];
    std::uint8_t topography[65536];
};
static_assert(sizeof(land_state) == arena_topography_at + 65536);
static_assert(std::is_trivially_copyable_v<land_state>);

// State flags of a being; 0 is asleep.
inline constexpr std::uint8_t state_awake = 1;
inline constexpr std::uint8_t state_hungry = 2;
inline constexpr std::uint8_t state_swimming = 4;
inline constexpr std::uint8_t state_eating = 8;
inline constexpr std::uint8_t state_moving = 16;
inline constexpr std::uint8_t state_speaking = 32;
inline constexpr std::uint8_t state_reproducing = 64;

// A slot's brain is named by its block number in the brain region rather than
// by an address, so a slot fits its 40 bytes on any platform and the brain
// module alone decides where a block's bytes lie. no_brain is none.
using brain_ref = std::uint16_t;
inline constexpr brain_ref no_brain = 0xFFFF;

// One being slot. The first ten fields (30 bytes) are the stored block;
// being_block_read/write give it byte for byte, whatever the struct layout.
struct being {
    std::uint16_t location_x;          // world units 0..16383
    std::uint16_t location_y;          // world units 0..16383
    std::uint8_t facing;               // 256 steps to the full turn, 0 = +x, 64 = +y
    std::uint8_t speed;
    std::uint16_t energy;
    std::uint16_t genetics;            // eight 2-bit genes; gene 0 = 3 is female
    std::uint16_t date_of_birth;       // a land day number
    std::uint16_t speaking;
    random_seed seed;
    std::uint16_t brain_constants[6];  // awake triple, asleep triple
    brain_ref brain;                   // block of the slot's brain, or no_brain
    std::uint8_t state;                // state_* flags
    std::uint8_t reserved[7];
};
static_assert(sizeof(being) == arena_slot_bytes);
static_assert(std::is_trivially_copyable_v<being>);

// The one simulation group: everything it refers to lies in the arena.
struct sim_group {
    land_state* land;              // at the land offset
    std::int32_t* weather;         // weather_integers values (see land/weather.h)
    being* beings;                 // max_beings slots
    std::uint32_t number_beings;   // living beings, in slots 0 .. number_beings - 1
    std::uint32_t max_beings;      // slots, fixed when the arena is made
    std::uint32_t ratio_female;    // reduced ratio of living females to males
    std::uint32_t ratio_male;
    std::int32_t selected_being;   // slot the user follows, -1 for none
    std::uint32_t clock_ticks;     // real time in sixtieths of a second
    std::uint32_t rate_start;      // clock_ticks at the start of the rate period
    std::uint32_t cycle_rate;      // being-cycles of the last completed period
    std::uint32_t rate_count;      // being-cycles of the running period
    std::uint8_t* screen_base;     // arena start: the terrain buffer
    std::uint8_t* brain_region;    // max_beings * brain_bytes, after the last slot
    // Beings born (founders included) and removed since the arena was made:
    // running totals for statistics, which take differences between two
    // moments. Never reset; nothing in the cycle reads them.
    std::uint64_t births;
    std::uint64_t deaths;
};

// The being the user follows, or none when selected_being is -1 or names a
// slot outside the living ones: a world read with no beings keeps the
// selection 0 until its first cycle, and nothing may be shown for a slot
// that holds no being.
[[nodiscard]] inline being* selected_living(const sim_group& group) noexcept {
    const std::int32_t s = group.selected_being;
    if (s < 0 || static_cast<std::uint32_t>(s) >= group.number_beings) return nullptr;
    return &group.beings[s];
}

// The process-wide group (all zero until the arena is made).
[[nodiscard]] sim_group& sim_group_get() noexcept;

// Start of the arena, or none before arena_make succeeded.
[[nodiscard]] std::uint8_t* sim_arena() noexcept;

// Makes the arena: requests 10485760 bytes, then 3/4 of the last size while
// requests fail, giving up below land_offset + 3212880. Fills in the group's
// references, max_beings = (size - land_offset - 196628) / 65576 and every
// slot's brain (slot i owns block i). The arena starts all zero. Returns the
// arena, or none with the group unchanged. Called once.
[[nodiscard]] std::uint8_t* arena_make(std::uint32_t land_offset) noexcept;

// Size in bytes of the arena made, 0 before.
[[nodiscard]] std::uint32_t arena_size() noexcept;

// Releases the arena and clears the group; nothing may run afterwards.
void arena_release() noexcept;

// Zeroes the whole brain region (every block, whatever slots refer to it).
void brains_clear(sim_group& group) noexcept;

// Copies ratio_female and ratio_male out.
void sim_sex_ratio(std::uint32_t& female, std::uint32_t& male) noexcept;

// The stored blocks, little-endian 16-bit words in field order.
void land_block_write(const land_state& land, std::span<std::uint8_t, land_block_bytes> out) noexcept;
void land_block_read(land_state& land, std::span<const std::uint8_t, land_block_bytes> in) noexcept;
void being_block_write(const being& b, std::span<std::uint8_t, being_block_bytes> out) noexcept;
void being_block_read(being& b, std::span<const std::uint8_t, being_block_bytes> in) noexcept;

// True when the being is female: its sex gene (bits 0 and 1) is 3.
[[nodiscard]] constexpr bool being_female(std::uint16_t genetics) noexcept { return (genetics & 3u) == 3u; }
