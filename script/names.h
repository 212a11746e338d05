// The being script's names: the name table type, the 51 built-in names the
// beings use (their positions are fixed: the interpreter and the host rely on
// them), and the limits that go with them.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

// 256 names of at most 30 characters, each zero-padded to 32 bytes. A name's
// position is its name index; the compiler appends a script's own names after
// the built-ins.
inline constexpr std::int32_t script_name_entries = 256;
inline constexpr std::int32_t script_name_bytes = 32;
inline constexpr std::int32_t script_name_chars = 30;

struct script_name_table {
    char name[script_name_entries][script_name_bytes];
};

// Fixed positions of the keywords and of the names that can never start a line.
inline constexpr std::int32_t name_function = 0;
inline constexpr std::int32_t name_run = 1;
inline constexpr std::int32_t name_while = 2;
inline constexpr std::int32_t name_if = 3;
inline constexpr std::int32_t name_first_unassignable = 4;
inline constexpr std::int32_t name_last_unassignable = 17;

// The beings' binding. Indices 4..36 are read-only inputs and constants, 37 the
// brain cell, 38..49 outputs, 50 the main function, 51..255 the script's own.
inline constexpr std::int32_t beings_keyword_limit = 4;
inline constexpr std::int32_t beings_input_limit = 36;
inline constexpr std::int32_t beings_main_name = 50;
inline constexpr std::int32_t beings_variable_base = 38;  // name i lives in slot i - 38
inline constexpr std::uint8_t beings_variable_count = 218;

enum beings_name : std::int32_t {
    name_vector_x = 4,
    name_vector_y = 5,
    name_random = 6,
    name_water_level = 7,
    name_biology_area = 8,    // constants 8..20 read as index - 8
    name_biology_eagle = 20,
    name_biology_output = 21,
    name_hungry = 22,
    name_location_z = 23,
    name_test_z = 24,
    name_is_visible = 25,
    name_time = 26,
    name_date = 27,
    name_current_being = 28,
    name_number_beings = 29,
    name_location_x = 30,     // 30..35 describe the selected being
    name_location_y = 31,
    name_state = 32,
    name_listen = 33,
    name_id_number = 34,
    name_date_of_birth = 35,
    name_weather = 36,
    name_brain_value = 37,
    name_vector_angle = 38,
    name_facing = 39,
    name_speed = 40,
    name_energy = 41,
    name_speak = 42,
    name_brain_x = 43,
    name_brain_y = 44,
    name_brain_z = 45,
    name_select_being = 46,
    name_test_x = 47,
    name_test_y = 48,
    name_biology_operator = 49,
    name_being = 50,
};

inline constexpr std::array<std::string_view, 51> beings_builtin_names = {
    "function",       "run",           "while",          "if",
    "vector_x",       "vector_y",      "random",         "water_level",
    "biology_area",   "biology_height", "biology_water", "biology_moving_sun",
    "biology_total_sun", "biology_bush", "biology_grass", "biology_tree",
    "biology_insect", "biology_mouse", "biology_parrot", "biology_lizard",
    "biology_eagle",  "biology_output", "hungry",        "location_z",
    "test_z",         "is_visible",    "time",           "date",
    "current_being",  "number_beings", "location_x",     "location_y",
    "state",          "listen",        "id_number",      "date_of_birth",
    "weather",        "brain_value",   "vector_angle",   "facing",
    "speed",          "energy",        "speak",          "brain_x",
    "brain_y",        "brain_z",       "select_being",   "test_x",
    "test_y",         "biology_operator", "being",
};

// A name table holding the built-in names in entries 0..50 and zeros elsewhere.
[[nodiscard]] constexpr script_name_table beings_name_table() noexcept {
    script_name_table table{};
    for (std::size_t i = 0; i < beings_builtin_names.size(); ++i)
        for (std::size_t c = 0; c < beings_builtin_names[i].size(); ++c) table.name[i][c] = beings_builtin_names[i][c];
    return table;
}

// The process-wide table the loader compiles with (the compiler writes the
// script's own names after the built-ins).
extern script_name_table script_names;

static_assert(beings_builtin_names[name_being] == "being");
static_assert(beings_builtin_names[name_brain_value] == "brain_value");
static_assert(beings_builtin_names[name_biology_output] == "biology_output");
static_assert(beings_builtin_names[name_biology_operator] == "biology_operator");
