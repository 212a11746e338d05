// Recorders standing in for the engine and the platform, so the shell's
// commands can be driven and observed without a display or a world.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <ostream>
#include <string>
#include <vector>

#include "shell/common/shell_commands.h"

namespace fake {

struct call {
    std::string what;
    std::int64_t a = 0, b = 0, c = 0, d = 0;
    bool operator==(const call&) const = default;
};

struct world {
    std::vector<call> calls;
    std::vector<std::string> messages;     // main lines of the message boxes
    std::vector<std::string> details;      // their secondary texts
    std::vector<std::string> questions;    // questions asked, each with its secondary text after a '|'
    std::vector<bool> answers;             // answers to the next questions (go on when none is left)
    std::vector<std::string> offered;      // the name each dialog was shown with
    std::vector<std::string> error_lines;  // the engine's error list
    std::vector<std::string> handler_errors;  // lines a handler adds to it
    std::vector<std::uint16_t> menu_changes;
    std::vector<int> dialog_results;       // answers of the next dialogs, in order
    std::vector<std::string> dialog_paths; // paths they give
    std::string handled;                   // bytes the last handler saw
    std::uint32_t handled_length = 0;
    std::uint8_t dialog_flag_in_handler = 0;
    std::int32_t handler_result = 0;
    std::string written = "sim{};";        // what write_simulation gives
    bool writer_fails = false;
    int released = 0;
    int shutdowns = 0;
    int quits = 0;
    std::uint32_t clock = 0;
    bool terrain_visible = true;
    bool map_visible = true;
    std::vector<std::uint32_t> zooms;            // zooms the platform was told of
    std::vector<std::string> warnings;           // main line|secondary text
    std::vector<std::string> unsaved_questions;  // main line|secondary text
    std::vector<unsaved_answer> unsaved_answers; // answers to them (cancel when none is left)
    bool script_loaded = false;                  // a script load that succeeds sets it
    shell_state* state = nullptr;
};

// How a failed comparison shows a call.
inline void PrintTo(const call& c, std::ostream* out) {
    *out << '{' << c.what << ' ' << c.a << ' ' << c.b << ' ' << c.c << ' ' << c.d << '}';
}

inline world* current = nullptr;
inline std::uint8_t arena_byte = 0;
inline bool arena_fails = false;  // init gives no arena, as when none could be had

// While above zero, the test's failing allocator leaves allocations alone:
// the recorders stand in for an engine and a toolkit that do not throw, so
// their own bookkeeping must not be where an injected failure lands.
inline int recorder_depth = 0;
struct in_recorder {
    in_recorder() { ++recorder_depth; }
    ~in_recorder() { --recorder_depth; }
    in_recorder(const in_recorder&) = delete;
    in_recorder& operator=(const in_recorder&) = delete;
};

inline void record(const char* what, std::int64_t a = 0, std::int64_t b = 0, std::int64_t c = 0, std::int64_t d = 0) {
    in_recorder guard;
    current->calls.push_back({what, a, b, c, d});
}

inline std::int32_t handle(const char* what, std::uint8_t* bytes, std::uint32_t length) {
    in_recorder guard;
    record(what, length);
    current->handled.assign(reinterpret_cast<const char*>(bytes), length);
    current->handled_length = length;
    current->dialog_flag_in_handler = current->state ? current->state->dialog_flag : 0;
    for (const std::string& line : current->handler_errors) current->error_lines.push_back(line);
    return current->handler_result;
}

inline const shell_engine engine{
    .init = [](std::uint8_t mode, std::uint32_t seed) -> std::uint8_t* {
        record("init", mode, seed);
        return arena_fails ? nullptr : &arena_byte;
    },
    .frame = [](std::uint8_t weather, std::uint8_t paused, std::uint32_t time) {
        record("frame", weather, paused, time);
    },
    .drag = [](std::int32_t window, std::int32_t x, std::int32_t y, std::uint8_t ctrl) {
        record("drag", window, x, y, ctrl);
    },
    .key = [](std::int32_t window, std::int32_t code) { record("key", window, code); },
    .about = [](const char* platform_line, const char* interface_line) {
        in_recorder guard;
        record("about");
        current->messages.push_back(std::string(platform_line) + "|" + interface_line);
    },
    .brain_visible = [](bool shown) { record("brain", shown); },
    .read_simulation = [](std::uint8_t* bytes, std::uint32_t length) { return handle("read", bytes, length); },
    .load_script = [](std::uint8_t* bytes, std::uint32_t length) {
        const std::int32_t result = handle("script", bytes, length);
        current->script_loaded = result == 0;
        return result;
    },
    .write_simulation = [](std::uint32_t& length) -> std::uint8_t* {
        record("write");
        if (current->writer_fails) return nullptr;
        length = static_cast<std::uint32_t>(current->written.size());
        auto* block = static_cast<std::uint8_t*>(std::malloc(length + 1));
        std::memcpy(block, current->written.data(), length);
        return block;
    },
    .release = [](void* block) {
        ++current->released;
        std::free(block);
    },
    .shutdown = [] { ++current->shutdowns; },
    .threads = [](std::uint32_t count) { record("threads", count); },
    .statistics_start = [] { record("statistics start"); },
    .statistics_take = [](std::uint64_t cycle) { record("statistics", static_cast<std::int64_t>(cycle)); },
    .error_count = [] { return static_cast<std::int32_t>(current->error_lines.size()); },
    .error_line = [](std::int32_t k) -> const char* {
        if (k < 0 || k >= static_cast<std::int32_t>(current->error_lines.size())) return nullptr;
        return current->error_lines[static_cast<std::size_t>(k)].c_str();
    },
    .clear_errors = [] {
        record("clear errors");
        current->error_lines.clear();
    },
    .script_loaded = [] { return current->script_loaded; },
    .drop_script = [] {
        record("drop script");
        current->script_loaded = false;
    },
};

inline int next_dialog(std::string& path) {
    in_recorder guard;
    current->offered.push_back(path);
    if (current->dialog_results.empty()) return dialog_cancelled;
    const int result = current->dialog_results.front();
    current->dialog_results.erase(current->dialog_results.begin());
    if (!current->dialog_paths.empty()) {
        path = current->dialog_paths.front();
        current->dialog_paths.erase(current->dialog_paths.begin());
    }
    return result;
}

inline const shell_platform platform{
    .context = nullptr,
    .open_dialog = [](void*, std::string& path) {
        record("open dialog");
        return next_dialog(path);
    },
    .save_dialog = [](void*, std::string& path) {
        record("save dialog");
        return next_dialog(path);
    },
    .message = [](void*, const char* text, const char* detail) {
        in_recorder guard;
        current->messages.emplace_back(text);
        current->details.emplace_back(detail);
    },
    .confirm = [](void*, const char* question, const char* detail) {
        in_recorder guard;
        record("confirm");
        current->questions.push_back(std::string(question) + "|" + detail);
        if (current->answers.empty()) return true;
        const bool answer = current->answers.front();
        current->answers.erase(current->answers.begin());
        return answer;
    },
    .menu_changed = [](void*, std::uint16_t id) {
        in_recorder guard;
        current->menu_changes.push_back(id);
    },
    .terrain_visible = [](void*, bool shown) {
        record("terrain", shown);
        current->terrain_visible = shown;
    },
    .quit = [](void*) { ++current->quits; },
    .clock_ms = [](void*) { return current->clock; },
    .population_visible = [](void*, bool shown) { record("population", shown); },
    .ask_unsaved = [](void*, const char* question, const char* detail) {
        in_recorder guard;
        record("ask unsaved");
        current->unsaved_questions.push_back(std::string(question) + "|" + detail);
        if (current->unsaved_answers.empty()) return unsaved_answer::cancel;
        const unsaved_answer answer = current->unsaved_answers.front();
        current->unsaved_answers.erase(current->unsaved_answers.begin());
        return answer;
    },
    .warning = [](void*, const char* text, const char* detail) {
        in_recorder guard;
        current->warnings.push_back(std::string(text) + "|" + detail);
    },
    .map_visible = [](void*, bool shown) {
        record("map", shown);
        current->map_visible = shown;
    },
    .zoom_changed = [](void*, std::uint32_t zoom) {
        in_recorder guard;
        current->zooms.push_back(zoom);
    },
};

// A started shell over the recorders, with the start-up calls cleared.
struct fixture {
    world w;
    shell_state state;
    explicit fixture(std::uint32_t seed = 77) {
        current = &w;
        w.state = &state;
        shell_start(state, engine, platform, seed);
    }
    ~fixture() { current = nullptr; }
    void clear() {
        w.calls.clear();
        w.messages.clear();
        w.details.clear();
        w.questions.clear();
        w.offered.clear();
        w.menu_changes.clear();
        w.warnings.clear();
        w.unsaved_questions.clear();
        w.zooms.clear();
    }
};

}  // namespace fake
