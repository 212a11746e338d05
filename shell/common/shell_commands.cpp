// Start-up, the menu commands walked from one table, the visibility items,
// the frame step and the translation of keys, pointer and window closing.
#include "shell/common/shell_commands.h"

#include <chrono>
#include <cstring>

#include "shell/common/file_commands.h"

namespace {

menu_item_state* item_of(shell_state& state, std::uint16_t id) {
    const int i = menu_index(id);
    return i < 0 ? nullptr : &state.items[i];
}

void changed(shell_state& state, std::uint16_t id) {
    if (state.platform && state.platform->menu_changed) state.platform->menu_changed(state.platform->context, id);
}

void set_enabled(shell_state& state, std::uint16_t id, bool enabled) {
    if (menu_item_state* item = item_of(state, id)) {
        item->enabled = enabled;
        changed(state, id);
    }
}

// A check item shows the flag it toggles: on for "&Pause" and "&Timed" when
// the flag is 1, on for "No &Weather" when the overlay flag is 0.
void set_checked(shell_state& state, std::uint16_t id, bool checked) {
    if (menu_item_state* item = item_of(state, id)) {
        item->checked = checked;
        changed(state, id);
    }
}

// A world made or opened: its statistics start afresh, from its cycle 0.
void world_made(shell_state& state) {
    state.cycles = 0;
    if (state.screen_base) state.engine->statistics_start();
}

void command_new(shell_state& state, std::uint16_t) {
    const std::uint32_t seed = state.platform->clock_ms(state.platform->context);
    state.screen_base = state.engine->init(1, seed);
    world_made(state);
    set_enabled(state, id_save, false);
}

void opened_world(shell_state& state) {
    state.screen_base = state.engine->init(0, 0);
    world_made(state);
    set_enabled(state, id_save, true);
}

void command_open(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    if (shell_open_file(state, state.engine->read_simulation, true)) opened_world(state);
    state.dialog_flag = 0;
}

void command_open_script(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    (void)shell_open_file(state, state.engine->load_script, false);
    state.dialog_flag = 0;
}

void command_save(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    (void)shell_save(state);
    state.dialog_flag = 0;
}

void command_save_as(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    if (shell_save_as(state)) set_enabled(state, id_save, true);
    state.dialog_flag = 0;
}

void command_exit(shell_state& state, std::uint16_t) { shell_finish(state); }

void command_pause(shell_state& state, std::uint16_t) {
    state.pause_flag ^= 1;
    set_checked(state, id_pause, state.pause_flag == 1);
}

void command_timed(shell_state& state, std::uint16_t) {
    state.timed_flag ^= 1;
    set_checked(state, id_timed, state.timed_flag == 1);
}

void command_previous_ape(shell_state& state, std::uint16_t) { state.engine->key(0, 2079); }
void command_next_ape(shell_state& state, std::uint16_t) { state.engine->key(0, 2078); }

void command_no_weather(shell_state& state, std::uint16_t) {
    state.weather_flag ^= 1;
    set_checked(state, id_no_weather, state.weather_flag == 0);
}

// Pauses without touching the Pause check mark: the simulation stays paused
// after the about screen until "&Pause" is chosen (which then resumes it).
void command_about(shell_state& state, std::uint16_t) {
    state.pause_flag = 1;
    state.engine->about(about_platform_line, about_interface_line);
}

void command_visibility(shell_state& state, std::uint16_t id) { shell_toggle_visibility(state, id); }

void command_population(shell_state& state, std::uint16_t) {
    state.population_shown = !state.population_shown;
    state.platform->population_visible(state.platform->context, state.population_shown);
    set_checked(state, id_population, state.population_shown);
}

struct command_action {
    std::uint16_t id;
    void (*run)(shell_state& state, std::uint16_t id);
};

// The actions of the menu table's items; the Edit items and "&Close" have none.
constexpr command_action command_actions[] = {
    {id_new, command_new},
    {id_open, command_open},
    {id_open_script, command_open_script},
    {id_save, command_save},
    {id_save_as, command_save_as},
    {id_exit, command_exit},
    {id_pause, command_pause},
    {id_timed, command_timed},
    {id_previous_ape, command_previous_ape},
    {id_next_ape, command_next_ape},
    {id_hide_meters, command_visibility},
    {id_hide_brain, command_visibility},
    {id_hide_terrain, command_visibility},
    {id_hide_map, command_visibility},
    {id_no_weather, command_no_weather},
    {id_about, command_about},
    {id_population, command_population},
};

}  // namespace

void shell_start(shell_state& state, const shell_engine& engine, const shell_platform& platform,
                 std::uint32_t seed) noexcept {
    state.engine = &engine;
    state.platform = &platform;
    state.pause_flag = 0;
    state.timed_flag = 0;
    state.weather_flag = 1;
    for (std::size_t i = 0; i < menu_entry_count; ++i) {
        menu_item_state& item = state.items[i];
        item = {};
        if (menu_table[i].label) std::strncpy(item.label, menu_table[i].label, menu_label_chars - 1);
        item.enabled = menu_table[i].kind != menu_kind::separator;
    }
    for (std::uint16_t id : {id_save, id_hide_meters, id_close}) set_enabled(state, id, false);
    if (!platform.population_visible) set_enabled(state, id_population, false);
    state.running = true;
    state.screen_base = engine.init(2, seed);
    world_made(state);
}

std::uint32_t shell_start_seed() noexcept {
    using file_time_steps = std::chrono::duration<std::int64_t, std::ratio<1, 10000000>>;
    constexpr std::uint64_t steps_1601_to_1970 = 116444736000000000ull;
    const auto since_1970 =
        std::chrono::duration_cast<file_time_steps>(std::chrono::system_clock::now().time_since_epoch());
    const std::uint64_t ticks = static_cast<std::uint64_t>(since_1970.count()) + steps_1601_to_1970;
    return static_cast<std::uint32_t>(ticks >> 32) ^ static_cast<std::uint32_t>(ticks);
}

bool shell_open_world(shell_state& state, const std::string& path) noexcept {
    if (!state.running) return false;
    state.dialog_flag = 1;
    const bool opened = shell_open_path(state, path, state.engine->read_simulation, true);
    if (opened) opened_world(state);
    state.dialog_flag = 0;
    return opened;
}

void shell_finish(shell_state& state) noexcept {
    if (!state.running) return;
    state.running = false;
    state.screen_base = nullptr;
    state.engine->shutdown();
    state.platform->quit(state.platform->context);
}

void shell_command(shell_state& state, std::uint16_t id) noexcept {
    if (!state.running) return;
    const menu_item_state* item = shell_item(state, id);
    if (!item || !item->enabled) return;
    for (const command_action& action : command_actions) {
        if (action.id != id) continue;
        action.run(state, id);
        return;
    }
}

void shell_toggle_visibility(shell_state& state, std::uint16_t id) noexcept {
    menu_item_state* item = item_of(state, id);
    if (!item) return;
    // The label as the menu holds it: at most 19 characters.
    char label[menu_label_chars] = {};
    std::strncpy(label, item->label, menu_label_chars - 1);
    const bool hide = std::strstr(label, "Hide") != nullptr;
    std::memcpy(label, hide ? "Show" : "Hide", 4);
    std::memcpy(item->label, label, menu_label_chars);
    const bool shown = !hide;
    if (id == id_hide_brain) {
        state.brain_shown = shown;
        state.engine->brain_visible(shown);
    } else if (id == id_hide_terrain) {
        state.terrain_shown = shown;
        state.platform->terrain_visible(state.platform->context, shown);
    }
    changed(state, id);
}

const menu_item_state* shell_item(const shell_state& state, std::uint16_t id) {
    const int i = menu_index(id);
    return i < 0 ? nullptr : &state.items[i];
}

bool shell_paused(const shell_state& state) { return state.pause_flag != 0 || state.dialog_flag != 0; }

std::uint32_t shell_time_value(std::uint32_t milliseconds) {
    // The millisecond count is taken as signed, as the runtime clock gives it;
    // widened so the product by 60 cannot overflow.
    const std::int64_t ms = static_cast<std::int32_t>(milliseconds);
    return static_cast<std::uint32_t>(ms * 60 / 1000);
}

void shell_frame(shell_state& state) noexcept {
    if (!state.running) return;
    if (state.button_window != slot_none)
        state.engine->drag(state.button_window - 1, state.mouse_x, state.mouse_y, state.ctrl_flag);
    state.press_unseen = false;
    if (state.release_waiting) {
        state.release_waiting = false;
        state.button_window = slot_none;
    }
    const std::uint8_t paused = shell_paused(state) ? 1 : 0;
    const std::uint32_t time_value = shell_time_value(state.platform->clock_ms(state.platform->context));
    state.engine->frame(state.weather_flag, paused, time_value);
    // A frame runs a cycle exactly when it is not paused and there is a world.
    if (paused || !state.screen_base) return;
    ++state.cycles;
    if (state.cycles % statistics_every == 0) state.engine->statistics_take(state.cycles);
}

frame_pace shell_frame_pace(const shell_state& state) noexcept {
    if (!state.running || !state.screen_base) return frame_pace::none;
    return shell_paused(state) ? frame_pace::still : frame_pace::full;
}

void shell_pace_threads(shell_state& state, frame_pace pace) noexcept {
    if (pace == frame_pace::none) return;  // no frames: nothing to share out
    const std::uint32_t threads = pace == frame_pace::still ? 1 : 0;
    if (threads == state.frame_threads) return;
    state.frame_threads = threads;
    state.engine->threads(threads);
}

std::int32_t shell_key_down(shell_state& state, std::uint8_t slot, shell_key key) noexcept {
    std::int32_t code = 0;
    switch (key) {
        case shell_key::control: state.ctrl_flag = 1; return 0;
        case shell_key::left: code = 28; break;
        case shell_key::right: code = 29; break;
        case shell_key::up: code = 30; break;
        case shell_key::down: code = 31; break;
        case shell_key::other: return 0;
    }
    if (state.ctrl_flag) code += 2048;
    if (state.running) state.engine->key(static_cast<std::int32_t>(slot) - 1, code);
    return code;
}

void shell_key_up(shell_state& state, shell_key key) noexcept {
    if (key == shell_key::control) state.ctrl_flag = 0;
}

void shell_pointer(shell_state& state, std::int32_t x, std::int32_t y) noexcept {
    state.mouse_x = x;
    state.mouse_y = y;
}

void shell_button_down(shell_state& state, std::uint8_t slot) noexcept {
    state.button_window = slot;
    state.press_unseen = slot != slot_none;
    state.release_waiting = false;
}

// A press and its release may both fall between two frames (a quick click
// on a busy machine, or any click while frames come at the display's pace):
// the button then stays down for the coming frame, so the press acts once.
void shell_button_up(shell_state& state) noexcept {
    if (state.press_unseen) {
        state.release_waiting = true;
        return;
    }
    state.button_window = slot_none;
}

void shell_close_population(shell_state& state) noexcept {
    if (state.running && state.population_shown) command_population(state, id_population);
}

void shell_close_window(shell_state& state, std::uint8_t slot) noexcept {
    if (slot == slot_map) {
        shell_finish(state);
    } else if (slot == slot_terrain && state.terrain_shown) {
        shell_toggle_visibility(state, id_hide_terrain);
    }
}
