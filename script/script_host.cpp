// The script host: the loaded script, the beings' name table, the loader, the
// per-being run with its write-back limits, and the read and write callbacks
// that bind the script's 51 built-in names to the simulation.
#include "script/script_host.h"

#include "beings/behaviour.h"
#include "beings/brain.h"
#include "core/arith.h"
#include "core/error_list.h"
#include "core/random.h"
#include "core/sine_table.h"
#include "core/source_clean.h"
#include "land/biology.h"
#include "land/weather.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/names.h"

// Connects a compiled script to the simulation of the beings. script_load cleans and compiles the
// source, replaces the loaded script and gives the new one its two callbacks and its name limits.
// script_run_being then points the state at one being, fills some variable slots from it, runs the
// script and copies the results back within limits. During the run the script reaches the
// simulation through script_read_value and script_write_variable, which find the being through
// current_being and beings in the state. Some inputs depend on slots the script sets beforehand,
// such as test_x and test_y for a place on the map.
script_state* loaded_script = nullptr;

script_name_table script_names = beings_name_table();

namespace {

// The map has 256 cells of 64 units along each axis, so the last coordinate is 256 * 64 - 1 =
// 16383.
constexpr std::int32_t world_limit = 16383;  // world coordinates 0..16383 on both axes
constexpr std::int32_t brain_side = 32;

// These limits apply only when results are copied back to the being; during a run the slots may
// hold values outside them.
constexpr std::int32_t speed_limit = 39;
constexpr std::int32_t energy_limit = 3840;
constexpr std::int32_t speaking_limit = 65535;

// The variable of an output name (38..50). Every state the loader makes has
// the beings' 218 slots, which cover all of them.
std::int32_t& slot(script_state& s, std::int32_t name) noexcept { return s.variables[name - beings_variable_base]; }

std::int32_t clamp(std::int32_t value, std::int32_t low, std::int32_t high) noexcept {
    return value < low ? low : (value > high ? high : value);
}

// Height of the map cell under world (x, y); coordinates are taken modulo the map.
std::int32_t height_at(const land_state& land, std::int32_t x, std::int32_t y) noexcept {
    // A cell is 64 units wide, so x = 130 lies in column 2. The mask wraps column 256 back to
    // column 0 and keeps the index below inside the 256 by 256 map.
    const std::int32_t cx = floor_shift(x, 6) & 255;
    const std::int32_t cy = floor_shift(y, 6) & 255;
    return land.topography[cx + 256 * cy];
}

// Fetches the point the script has put in test_x and test_y and refuses one off the map. A script
// that has set neither tests (0, 0), because the reset clears the slots.
std::int32_t test_point(script_state& s, std::int32_t& x, std::int32_t& y) noexcept {
    x = slot(s, name_test_x);
    y = slot(s, name_test_y);
    if (x < 0 || x > world_limit || y < 0 || y > world_limit) return error_add("Test value(s) out of range");
    return 0;
}

// Cell index of (brain_x, brain_y, brain_z) in the current grid.
std::int32_t brain_point(script_state& s, std::uint32_t& index) noexcept {
    const std::int32_t x = slot(s, name_brain_x);
    const std::int32_t y = slot(s, name_brain_y);
    const std::int32_t z = slot(s, name_brain_z);
    // Each axis is checked by itself, because a sum alone would let x = 32, y = 0 pass as the cell
    // x = 0, y = 1.
    if (x < 0 || x >= brain_side || y < 0 || y >= brain_side || z < 0 || z >= brain_side)
        return error_add("Brain location(s) out of range");
    // x varies fastest, then y, then z: the cell (1, 2, 3) has index 1 + 64 + 3072 = 3137, and the
    // last cell is 32767.
    index = static_cast<std::uint32_t>(x + brain_side * y + brain_side * brain_side * z);
    return 0;
}

// Gives the being the script has chosen, or nullptr when select_being is not an index below
// number_beings. Without a choice by the script it is the running being, since script_run_being
// stores that index first.
const being* selected(script_state& s, const sim_group& group) noexcept {
    const std::int32_t index = slot(s, name_select_being);
    if (index < 0 || static_cast<std::uint32_t>(index) >= group.number_beings) return nullptr;
    return &s.beings[index];
}

// The inputs 4..37 other than the constants 8..20.
std::int32_t read_input(script_state& s, std::int32_t name, std::int32_t& value) noexcept {
    sim_group& group = sim_group_get();
    const land_state& land = *group.land;
    being& current = s.beings[s.current_being];
    std::int32_t x = 0;
    std::int32_t y = 0;
    switch (name) {
    case name_vector_x:
        value = floor_shift(cosine_of(static_cast<std::uint32_t>(slot(s, name_vector_angle))), 5);
        return 0;
    case name_vector_y:
        value = floor_shift(sine_of(static_cast<std::uint32_t>(slot(s, name_vector_angle))), 5);
        return 0;
    case name_random:
        value = random16(current.seed);
        return 0;
    case name_water_level:
        value = 128;
        return 0;
    case name_biology_output: {
        if (test_point(s, x, y) < 0) return -1;
        const std::int32_t op = slot(s, name_biology_operator);
        if (op < 0 || op >= biology_operator_count) return error_add("Operator out of range");
        // test_point has limited x and y to 0..16383, so the shifts give cells 0..255.
        value = biology_rate(land, group.weather, x >> 6, y >> 6, op);
        return 0;
    }
    case name_hungry:
        value = 1280;
        return 0;
    case name_location_z:
        value = height_at(land, current.location_x, current.location_y);
        return 0;
    case name_test_z:
        if (test_point(s, x, y) < 0) return -1;
        value = height_at(land, x, y);
        return 0;
    case name_is_visible:
        if (test_point(s, x, y) < 0) return -1;
        // The casts to 16 bits lose nothing after the range check in test_point; only the low byte
        // of the result reaches the script.
        value = line_of_sight(group, static_cast<std::uint32_t>(s.current_being), static_cast<std::uint16_t>(x),
                              static_cast<std::uint16_t>(y)) & 255;
        return 0;
    case name_time:
        value = land.time;
        return 0;
    case name_date:
        // Joins the two date parts into one number: parts 5 and 2 give 5 + 2 * 36400 = 72805.
        value = wrap_add(land.date[0], wrap_mul(land.date[1], 36400));
        return 0;
    case name_current_being:
        value = s.current_being;
        return 0;
    case name_number_beings:
        value = static_cast<std::int32_t>(group.number_beings);
        return 0;
    case name_weather:
        if (test_point(s, x, y) < 0) return -1;
        value = weather_class(land, group.weather, x, y);
        return 0;
    case name_brain_value: {
        std::uint32_t index = 0;
        if (brain_point(s, index) < 0) return -1;
        // A being without a brain reads 0, but the location is checked first, so a bad one fails
        // for it too.
        value = current.brain == no_brain ? 0 : brain_cell(group, current.brain, index);
        return 0;
    }
    default:
        break;
    }
    if (name >= name_location_x && name <= name_date_of_birth) {
        const being* b = selected(s, group);
        if (!b) return error_add("Selected being out of range");
        switch (name) {
        case name_location_x: value = b->location_x; break;
        case name_location_y: value = b->location_y; break;
        case name_state: value = b->state; break;
        case name_listen: value = b->speaking; break;
        case name_id_number: value = b->genetics; break;
        // The range test above admits only names 30..35, so what is left here is date_of_birth.
        default: value = b->date_of_birth; break;
        }
        return 0;
    }
    return -1;
}

}  // namespace

std::int32_t script_read_value(script_state& state, const std::uint8_t* token, std::int32_t& value) noexcept {
    if (token[0] == class_number) {
        value = state.numbers[token[1]];
        return 0;
    }
    const std::int32_t name = token[1];
    if (token[0] != class_name || name < state.keyword_limit) return -1;
    // These names stand for fixed numbers: biology_area (8) reads as 0 and biology_eagle (20) as
    // 12.
    if (name >= name_biology_area && name <= name_biology_eagle) {
        value = name - name_biology_area;
        return 0;
    }
    if (name >= beings_variable_base) {
        // The slot must exist in this state. With 218 slots the highest name index, 255, lands in
        // slot 217.
        if (name - beings_variable_base >= state.variable_count) return -1;
        value = slot(state, name);
        return 0;
    }
    return read_input(state, name, value);
}

std::int32_t script_write_variable(script_state& state, std::int32_t name, std::int32_t value) noexcept {
    if (name == name_brain_value) {
        if (value < 0 || value > 255) return error_add("Brain value out of range");
        std::uint32_t index = 0;
        if (brain_point(state, index) < 0) return -1;
        const being& current = state.beings[state.current_being];
        // A write for a being without a brain is dropped and still counts as success, once value
        // and location have passed their checks.
        if (current.brain != no_brain)
            brain_cell_set(sim_group_get(), current.brain, index, static_cast<std::uint8_t>(value));
        return 0;
    }
    // Inputs and constants lie below the first slot name, so they fall through to the refusal.
    // Values are stored as they come, without a range check.
    if (name >= beings_variable_base && name - beings_variable_base < state.variable_count) {
        slot(state, name) = value;
        return 0;
    }
    return -1;
}

std::int32_t script_load(std::uint8_t* bytes, std::uint32_t length) noexcept {
    const std::uint32_t cleaned = length ? source_clean(bytes, length) : 0;
    script_state* compiled = script_compile(bytes, cleaned, beings_variable_count, beings_main_name, script_names);
    script_destroy(loaded_script);
    loaded_script = compiled;
    if (!compiled) return -1;
    script_bind(*compiled);
    return 0;
}

void script_bind(script_state& state) noexcept {
    state.names = &script_names;
    state.read_value = script_read_value;
    state.write_variable = script_write_variable;
    state.input_limit = beings_input_limit;
    state.keyword_limit = beings_keyword_limit;
}

std::int32_t script_run_being(script_state* script, being* beings, std::int32_t index) noexcept {
    if (!script) return 0;
    script_state& s = *script;
    being& b = beings[index];
    s.current_being = index;
    s.beings = beings;
    // The reset sets every slot to 0, so it must come before the being's values are stored below.
    script_reset(s);
    slot(s, name_facing) = b.facing;
    slot(s, name_speed) = b.speed;
    slot(s, name_energy) = b.energy;
    slot(s, name_speak) = b.speaking;
    slot(s, name_select_being) = index;
    // A failed run skips the write-back, but brain cells the script has already written keep their
    // new values.
    if (script_run(s) < 0) return -1;
    // Facing wraps where the others are clamped: 260 becomes 4 and -1 becomes 255, while a speed
    // of 50 becomes 39 and -5 becomes 0.
    b.facing = static_cast<std::uint8_t>(static_cast<std::uint32_t>(slot(s, name_facing)) & 255u);
    b.speed = static_cast<std::uint8_t>(clamp(slot(s, name_speed), 0, speed_limit));
    b.energy = static_cast<std::uint16_t>(clamp(slot(s, name_energy), 0, energy_limit));
    b.speaking = static_cast<std::uint16_t>(clamp(slot(s, name_speak), 0, speaking_limit));
    return 0;
}

void script_unload() noexcept {
    script_destroy(loaded_script);
    loaded_script = nullptr;
}

namespace {

std::int32_t script_turn(void*, sim_group& group, std::uint32_t index) noexcept {
    if (script_run_being(loaded_script, group.beings, static_cast<std::int32_t>(index)) == 0) return 0;
    script_unload();
    return -1;
}

}  // namespace

behaviour_program script_behaviour() noexcept {
    if (!loaded_script) return {};
    return {script_turn, nullptr};
}
