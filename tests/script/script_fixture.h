// A small stand-in host for the compiler and interpreter tests: the beings'
// name layout, constants for the read-only names, variables from slot i - 38,
// and a counter behind `random` so that side effects can be seen.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/error_list.h"
#include "core/source_clean.h"
#include "script/compiler.h"
#include "script/interpreter.h"
#include "script/names.h"

namespace script_test {

inline std::int32_t random_reads = 0;

inline std::int32_t fake_read(script_state& s, const std::uint8_t* token, std::int32_t& value) noexcept {
    if (token[0] == class_number) {
        value = s.numbers[token[1]];
        return 0;
    }
    if (token[0] != class_name || token[1] < s.keyword_limit) return -1;
    const std::int32_t k = token[1];
    if (k >= beings_variable_base) {
        if (k - beings_variable_base >= s.variable_count) return -1;
        value = s.variables[k - beings_variable_base];
        return 0;
    }
    if (k >= name_biology_area && k <= name_biology_eagle) {
        value = k - name_biology_area;
        return 0;
    }
    if (k == name_water_level) {
        value = 128;
        return 0;
    }
    if (k == name_random) {
        value = ++random_reads;
        return 0;
    }
    return error_add("Fake input refused");
}

inline std::int32_t fake_write(script_state& s, std::int32_t name, std::int32_t value) noexcept {
    if (name < beings_variable_base || name - beings_variable_base >= s.variable_count) return -1;
    s.variables[name - beings_variable_base] = value;
    return 0;
}

inline std::vector<std::string> error_lines() {
    std::vector<std::string> lines;
    const error_list& list = error_list_get();
    for (int i = 0; i < list.error_count; ++i) lines.emplace_back(list.error_lines[i]);
    return lines;
}

// The first error line, or nothing, for failure messages.
inline std::string first_error() {
    const error_list& list = error_list_get();
    return list.error_count ? std::string(list.error_lines[0]) : std::string();
}

inline std::vector<std::uint8_t> image_of(const script_state& s) {
    return std::vector<std::uint8_t>(s.code.data, s.code.data + s.code.length);
}

// A private copy of the beings' names, so tests do not disturb the loader's.
inline script_name_table& test_names() {
    static script_name_table table;
    table = beings_name_table();
    return table;
}

// Owns a compiled script with the stand-in host attached.
struct compiled {
    script_state* state = nullptr;

    explicit compiled(const std::string& source, bool clean = true) {
        std::vector<std::uint8_t> text(source.begin(), source.end());
        std::uint32_t length = static_cast<std::uint32_t>(text.size());
        if (clean) length = source_clean(text.data(), length);
        state = script_compile(text.data(), length, beings_variable_count, beings_main_name, test_names());
        if (state) attach(*state);
    }
    ~compiled() { script_destroy(state); }
    compiled(const compiled&) = delete;
    compiled& operator=(const compiled&) = delete;

    static void attach(script_state& s) {
        s.read_value = fake_read;
        s.write_variable = fake_write;
        s.keyword_limit = beings_keyword_limit;
        s.input_limit = beings_input_limit;
    }

    // Resets and runs once; the error list is cleared first.
    std::int32_t run() {
        error_add(nullptr);
        script_reset(*state);
        return script_run(*state);
    }

    // The variable of a name the script introduced (or a built-in output).
    std::int32_t variable(const char* name) const {
        for (std::int32_t i = beings_variable_base; i < script_name_entries; ++i)
            if (std::strncmp(state->names->name[i], name, script_name_bytes) == 0)
                return state->variables[i - beings_variable_base];
        ADD_FAILURE() << "no variable " << name;
        return 0;
    }
};

}  // namespace script_test
