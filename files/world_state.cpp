// The byte image of a running world: the writer, and the reader that checks
// an image whole (through a view of where its parts lie) before it writes
// anything into the world.
#include "files/world_state.h"

#include <cstring>
#include <new>

#include "beings/brain.h"
#include "core/byte_buffer.h"
#include "core/error_list.h"
#include "core/little_endian.h"
#include "core/memory.h"
#include "land/weather.h"
#include "script/compiler.h"
#include "script/names.h"
#include "script/script_host.h"

namespace {

constexpr std::size_t slot_image_bytes = being_block_bytes + 2 + 1;  // stored block, brain, state
constexpr std::size_t error_line_bytes = error_line_chars + 1;
constexpr std::size_t error_image_bytes = 1 + (error_slots + 1) * error_line_bytes;
constexpr std::size_t brace_image_bytes = 8 + 4;
// An image longer than this is no compiled script: the code ends by offset
// 65535 and at most 256 numbers of 4 bytes and their markers follow.
constexpr std::uint32_t script_image_limit = 1u << 20;

// The fixed part: everything up to the script's presence byte.
std::size_t fixed_bytes(std::uint32_t max_beings) noexcept {
    return 4 + 4 + 4 * 3 + 4 + 4 * 4 + 8 * 2 + land_block_bytes + 65536 + 4 * std::size_t{weather_integers} +
           slot_image_bytes * max_beings + std::size_t{brain_bytes} * max_beings + 1 + error_image_bytes;
}

std::size_t script_bytes(const script_state* script) noexcept {
    if (!script) return 1;
    return 1 + 4 + script->code.length + 1 + 4 + 4 * std::size_t{script_number_entries} +
           4 * std::size_t{script->variable_count} + 4 + brace_image_bytes * script_brace_entries + 1 + 4;
}

// Where the parts of an image lie, and its numbers, once it has been checked.
struct image_view {
    std::uint32_t max_beings, number_beings, ratio_female, ratio_male;
    std::int32_t selected_being;
    std::uint32_t clock_ticks, rate_start, cycle_rate, rate_count;
    std::uint64_t births, deaths;
    const std::uint8_t *land_block, *topography, *weather, *slots, *brains, *errors;
    std::uint8_t brain_mode;
    bool script;
    const std::uint8_t* script_image;
    std::uint32_t script_image_length;
    std::uint8_t variable_count;
    std::int32_t main_name;
    const std::uint8_t *numbers, *variables, *braces;
    std::int32_t brace_depth;
    std::uint8_t main_started;
    std::int32_t current_being;
};

// Every slot names a brain block of the arena, or none, and no two slots the same one.
bool brains_assigned(const std::uint8_t* slots, std::uint32_t max_beings) noexcept {
    std::uint64_t seen[(std::size_t{no_brain} + 64) / 64] = {};
    for (std::uint32_t i = 0; i < max_beings; ++i) {
        const brain_ref ref = le_get16(slots + slot_image_bytes * i + being_block_bytes);
        if (ref == no_brain) continue;
        if (ref >= max_beings || (seen[ref / 64] >> (ref % 64) & 1u)) return false;
        seen[ref / 64] |= std::uint64_t{1} << (ref % 64);
    }
    return true;
}

// Each line ends within its 31 bytes; at most 18 are held.
bool errors_whole(const std::uint8_t* errors) noexcept {
    if (errors[0] > error_slots) return false;
    for (int k = 0; k <= error_slots; ++k)
        if (!std::memchr(errors + 1 + k * error_line_bytes, 0, error_line_bytes)) return false;
    return true;
}

world_state_refusal view_of(std::span<const std::uint8_t> bytes, std::uint32_t arena_slots, image_view& v) noexcept {
    le_reader in{bytes.data(), bytes.data() + bytes.size()};
    const std::uint32_t version = in.u32();
    if (in.short_read) return world_state_refusal::damaged;
    if (version != world_state_version) return world_state_refusal::other_version;
    v.max_beings = in.u32();
    if (in.short_read) return world_state_refusal::damaged;
    if (v.max_beings != arena_slots) return world_state_refusal::other_arena;
    v.number_beings = in.u32();
    v.ratio_female = in.u32();
    v.ratio_male = in.u32();
    v.selected_being = in.i32();
    v.clock_ticks = in.u32();
    v.rate_start = in.u32();
    v.cycle_rate = in.u32();
    v.rate_count = in.u32();
    v.births = in.u64();
    v.deaths = in.u64();
    v.land_block = in.take(land_block_bytes);
    v.topography = in.take(65536);
    v.weather = in.take(4 * std::size_t{weather_integers});
    v.slots = in.take(slot_image_bytes * v.max_beings);
    v.brains = in.take(std::size_t{brain_bytes} * v.max_beings);
    v.brain_mode = in.u8();
    v.errors = in.take(error_image_bytes);
    v.script = in.u8() == 1;
    if (v.script) {
        v.script_image_length = in.u32();
        if (v.script_image_length < 2 || v.script_image_length > script_image_limit)
            return world_state_refusal::damaged;
        v.script_image = in.take(v.script_image_length);
        v.variable_count = in.u8();
        v.main_name = in.i32();
        v.numbers = in.take(4 * std::size_t{script_number_entries});
        v.variables = in.take(4 * std::size_t{v.variable_count});
        v.brace_depth = in.i32();
        v.braces = in.take(brace_image_bytes * script_brace_entries);
        v.main_started = in.u8();
        v.current_being = in.i32();
    }
    if (!in.at_end()) return world_state_refusal::damaged;

    // What the cycle relies on and a .tvl file could not give.
    const std::int32_t s = v.selected_being;
    const bool selection_held = s == -1 || s == 0 || (s > 0 && static_cast<std::uint32_t>(s) < v.number_beings);
    if (v.number_beings > v.max_beings || !selection_held || !brains_assigned(v.slots, v.max_beings) ||
        !errors_whole(v.errors))
        return world_state_refusal::damaged;
    // The host binds the beings' names alone: their slots and main function.
    if (v.script && (v.variable_count != beings_variable_count || v.main_name != beings_main_name ||
                     v.brace_depth < 0 || v.brace_depth > script_brace_entries ||
                     v.current_being < 0 || static_cast<std::uint32_t>(v.current_being) >= v.max_beings))
        return world_state_refusal::damaged;
    return world_state_refusal::none;
}

// The loaded script of a view, made before the world is touched; none on
// failure to get its memory.
script_state* script_of(const image_view& v) noexcept {
    void* block = engine_allocate(sizeof(script_state));
    if (!block) return nullptr;
    auto* state = new (block) script_state{};
    state->variables = static_cast<std::int32_t*>(engine_allocate(sizeof(std::int32_t) * v.variable_count));
    if (!state->variables || !buffer_make(state->code, v.script_image_length + 1)) {
        script_destroy(state);
        return nullptr;
    }
    std::memcpy(state->code.data, v.script_image, v.script_image_length);
    state->code.length = v.script_image_length;
    state->variable_count = v.variable_count;
    state->main_name = v.main_name;
    for (int k = 0; k < script_number_entries; ++k) state->numbers[k] = le_get32(v.numbers + 4 * k);
    for (int k = 0; k < v.variable_count; ++k) state->variables[k] = le_get32(v.variables + 4 * k);
    state->brace_depth = v.brace_depth;
    for (int k = 0; k < script_brace_entries; ++k) {
        std::memcpy(state->braces[k].record, v.braces + brace_image_bytes * k, 8);
        state->braces[k].position = le_get32(v.braces + brace_image_bytes * k + 8);
    }
    state->main_started = v.main_started;
    state->current_being = v.current_being;
    script_bind(*state);
    return state;
}

void apply(sim_group& group, const image_view& v, script_state* script) noexcept {
    group.number_beings = v.number_beings;
    group.ratio_female = v.ratio_female;
    group.ratio_male = v.ratio_male;
    group.selected_being = v.selected_being;
    group.clock_ticks = v.clock_ticks;
    group.rate_start = v.rate_start;
    group.cycle_rate = v.cycle_rate;
    group.rate_count = v.rate_count;
    group.births = v.births;
    group.deaths = v.deaths;
    land_block_read(*group.land, std::span<const std::uint8_t, land_block_bytes>(v.land_block, land_block_bytes));
    std::memcpy(group.land->topography, v.topography, 65536);
    for (std::uint32_t k = 0; k < weather_integers; ++k) group.weather[k] = le_get32(v.weather + 4 * k);
    for (std::uint32_t i = 0; i < v.max_beings; ++i) {
        const std::uint8_t* slot = v.slots + slot_image_bytes * i;
        being& b = group.beings[i];
        being_block_read(b, std::span<const std::uint8_t, being_block_bytes>(slot, being_block_bytes));
        b.brain = le_get16(slot + being_block_bytes);
        b.state = slot[being_block_bytes + 2];
    }
    for (std::uint32_t block = 0; block < v.max_beings; ++block)
        brain_block_load(group, static_cast<brain_ref>(block),
                         std::span<const std::uint8_t, brain_bytes>(v.brains + std::size_t{brain_bytes} * block,
                                                                    brain_bytes));
    set_brain_mode(v.brain_mode);
    error_list errors{};
    errors.error_count = v.errors[0];
    std::memcpy(errors.error_lines, v.errors + 1, sizeof errors.error_lines);
    error_list_restore(errors);
    script_destroy(loaded_script);
    loaded_script = script;
}

}  // namespace

std::size_t world_state_bytes(const sim_group& group) noexcept {
    return fixed_bytes(group.max_beings) + script_bytes(loaded_script);
}

void world_state_write(const sim_group& group, std::span<std::uint8_t> out) noexcept {
    le_writer o{out.data()};
    o.u32(world_state_version);
    o.u32(group.max_beings);
    o.u32(group.number_beings);
    o.u32(group.ratio_female);
    o.u32(group.ratio_male);
    o.i32(group.selected_being);
    o.u32(group.clock_ticks);
    o.u32(group.rate_start);
    o.u32(group.cycle_rate);
    o.u32(group.rate_count);
    o.u64(group.births);
    o.u64(group.deaths);
    land_block_write(*group.land, std::span<std::uint8_t, land_block_bytes>(o.at, land_block_bytes));
    o.at += land_block_bytes;
    o.bytes(group.land->topography, 65536);
    for (std::uint32_t k = 0; k < weather_integers; ++k) o.i32(group.weather[k]);
    for (std::uint32_t i = 0; i < group.max_beings; ++i) {
        const being& b = group.beings[i];
        being_block_write(b, std::span<std::uint8_t, being_block_bytes>(o.at, being_block_bytes));
        o.at += being_block_bytes;
        o.u16(b.brain);
        o.u8(b.state);
    }
    for (std::uint32_t block = 0; block < group.max_beings; ++block) {
        brain_block_copy(group, static_cast<brain_ref>(block), std::span<std::uint8_t, brain_bytes>(o.at, brain_bytes));
        o.at += brain_bytes;
    }
    o.u8(brain_mode());
    const error_list& errors = error_list_get();
    o.u8(errors.error_count);
    o.bytes(errors.error_lines, sizeof errors.error_lines);
    const script_state* script = loaded_script;
    o.u8(script ? 1 : 0);
    if (!script) return;
    o.u32(script->code.length);
    o.bytes(script->code.data, script->code.length);
    o.u8(script->variable_count);
    o.i32(script->main_name);
    for (int k = 0; k < script_number_entries; ++k) o.i32(script->numbers[k]);
    for (int k = 0; k < script->variable_count; ++k) o.i32(script->variables[k]);
    o.i32(script->brace_depth);
    for (int k = 0; k < script_brace_entries; ++k) {
        o.bytes(script->braces[k].record, 8);
        o.i32(script->braces[k].position);
    }
    o.u8(script->main_started);
    o.i32(script->current_being);
}

const char* world_state_refusal_text(world_state_refusal refusal) noexcept {
    switch (refusal) {
        case world_state_refusal::none: return "";
        case world_state_refusal::damaged: return "the world's state is damaged";
        case world_state_refusal::other_version: return "the world's state is of another version";
        case world_state_refusal::other_arena: return "the world has another number of being slots than this one";
        case world_state_refusal::no_memory: return "not enough memory for the world's script";
    }
    return "";
}

world_state_refusal world_state_read(sim_group& group, std::span<const std::uint8_t> in) noexcept {
    image_view v{};
    if (const world_state_refusal refusal = view_of(in, group.max_beings, v); refusal != world_state_refusal::none)
        return refusal;
    script_state* script = nullptr;
    if (v.script && !(script = script_of(v))) return world_state_refusal::no_memory;
    apply(group, v, script);
    return world_state_refusal::none;
}
