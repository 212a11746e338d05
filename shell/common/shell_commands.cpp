// Start-up, the menu commands walked from one table, the visibility items,
// the frame step and the translation of keys, pointer and window closing.
#include "shell/common/shell_commands.h"

#include <chrono>
#include <cstdio>
#include <cstring>

#include "shell/common/file_commands.h"

namespace {

// Items in state.items stand at the same index as their entry in menu_table, so one look-up serves
// both. Id 0 and an unknown id give null, which callers must test.
menu_item_state* item_of(shell_state& state, std::uint16_t id) {
    const int i = menu_index(id);
    return i < 0 ? nullptr : &state.items[i];
}

// menu_changed is optional, so a platform may leave it null. Callers store the new value first, so
// a platform that reads the item back from inside the call sees the new state.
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

// A world made or opened: its statistics start afresh, from its cycle 0,
// and it holds no unsaved work yet.
void world_made(shell_state& state) {
    state.cycles = 0;
    state.changed = false;
    state.unsaved_cycles = 0;
    if (state.screen_base) state.engine->statistics_start();
}

// "&Close" names the script that drives the beings, and is enabled while
// one does; with none it is the greyed "&Close" of start-up.
void show_script(shell_state& state) {
    const bool loaded = state.engine->script_loaded && state.engine->script_loaded();
    if (!loaded) state.script_name.clear();
    menu_item_state* item = item_of(state, id_close);
    if (!item) return;
    char label[menu_item_label_chars] = "&Close";
    if (loaded && !state.script_name.empty()) {
        // A long name is cut at a character's first byte, with "..." after it.
        constexpr std::size_t name_bytes = 40;
        std::size_t n = state.script_name.size();
        const bool cut = n > name_bytes;
        if (cut) {
            n = name_bytes;
            while (n > 0 && (static_cast<unsigned char>(state.script_name[n]) & 0xC0) == 0x80) --n;
        }
        std::snprintf(label, sizeof label, "&Close Script %.*s%s", static_cast<int>(n), state.script_name.c_str(),
                      cut ? "..." : "");
    }
    std::memcpy(item->label, label, sizeof label);
    item->enabled = loaded;
    changed(state, id_close);
}

// Saves before unsaved work is discarded: to the save target when there is
// one, else through Save As. True when the world was written.
bool save_first(shell_state& state) {
    if (!state.save_path.empty()) {
        (void)shell_save(state);
    } else if (shell_save_as(state)) {
        set_enabled(state, id_save, true);
    }
    return !state.changed;
}

void command_new(shell_state& state, std::uint16_t) {
    if (!shell_may_discard(state, discard_reason::new_world)) return;
    const std::uint32_t seed = state.platform->clock_ms(state.platform->context);
    state.screen_base = state.engine->init(1, seed);
    world_made(state);
    state.partial_file = false;
    set_enabled(state, id_save, false);
}

// Runs once read_simulation has accepted a file and save_path already names it, which is why Save
// can be enabled here.
void opened_world(shell_state& state) {
    state.screen_base = state.engine->init(0, 0);
    world_made(state);
    set_enabled(state, id_save, true);
}

void command_open(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    std::string path;
    if (state.platform->open_dialog(state.platform->context, path) == dialog_chosen &&
        shell_may_discard(state, discard_reason::open_world) &&
        shell_open_path(state, path, state.engine->read_simulation, true))
        opened_world(state);
    state.dialog_flag = 0;
}

void command_open_script(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    std::string path;
    if (state.platform->open_dialog(state.platform->context, path) == dialog_chosen) {
        const bool loaded = shell_open_path(state, path, state.engine->load_script, false);
        try {
            if (loaded) state.script_name = file_name_of(path);
        } catch (...) {
            state.script_name.clear();  // no memory for the name: "&Close" goes without it
        }
    }
    show_script(state);
    state.dialog_flag = 0;
}

// The beings go back to their built-in behaviour.
void command_close(shell_state& state, std::uint16_t) {
    if (state.engine->drop_script) state.engine->drop_script();
    show_script(state);
}

void command_save(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    (void)shell_save(state);
    state.dialog_flag = 0;
}

void command_save_as(shell_state& state, std::uint16_t) {
    state.dialog_flag = 1;
    // True means a name was chosen, even if the write then failed. save_path holds that name by
    // now, so Save can be used to try again.
    if (shell_save_as(state)) set_enabled(state, id_save, true);
    state.dialog_flag = 0;
}

void command_exit(shell_state& state, std::uint16_t) { shell_request_exit(state); }

// Edit > Clear empties the error lines over the terrain view.
void command_clear(shell_state& state, std::uint16_t) {
    if (state.engine->clear_errors) state.engine->clear_errors();
}

void command_pause(shell_state& state, std::uint16_t) {
    state.pause_flag ^= 1;
    set_checked(state, id_pause, state.pause_flag == 1);
}

void command_speed(shell_state& state, std::uint16_t id) {
    for (std::size_t i = 0; i < speed_count; ++i)
        if (speed_ids[i] == id) shell_set_speed(state, static_cast<std::uint8_t>(i));
}

void command_zoom(shell_state& state, std::uint16_t id) {
    for (std::uint32_t i = 0; i < zoom_most; ++i)
        if (zoom_ids[i] == id) shell_set_zoom(state, i + 1);
}

void command_timed(shell_state& state, std::uint16_t) {
    state.timed_flag ^= 1;
    set_checked(state, id_timed, state.timed_flag == 1);
}

// These are the codes shell_key_down makes for Ctrl with an arrow: down is 31 + 2048 = 2079, up is
// 30 + 2048 = 2078. They go to window index 0.
void command_previous_ape(shell_state& state, std::uint16_t) { state.engine->key(0, 2079); }
void command_next_ape(shell_state& state, std::uint16_t) { state.engine->key(0, 2078); }

void command_no_weather(shell_state& state, std::uint16_t) {
    state.weather_flag ^= 1;
    set_checked(state, id_no_weather, state.weather_flag == 0);
}

// Pauses, and the Pause item shows it: the simulation stays paused after
// the about screen until "&Pause" is chosen (which then resumes it).
void command_about(shell_state& state, std::uint16_t) {
    state.pause_flag = 1;
    set_checked(state, id_pause, true);
    state.engine->about(about_platform_line, about_interface_line);
}

void command_visibility(shell_state& state, std::uint16_t id) { shell_toggle_visibility(state, id); }

// population_visible may be null; shell_start then disables the item, and shell_command refuses
// disabled items, so this call is not reached through the menu.
void command_population(shell_state& state, std::uint16_t) {
    state.population_shown = !state.population_shown;
    state.platform->population_visible(state.platform->context, state.population_shown);
    set_checked(state, id_population, state.population_shown);
}

struct command_action {
    std::uint16_t id;
    // The id is passed along so that one function can serve several items, as command_visibility
    // does for the four Hide items.
    void (*run)(shell_state& state, std::uint16_t id);
};

// The actions of the menu table's items; the Edit items and "&Close" have none.
constexpr command_action command_actions[] = {
    {id_new, command_new},
    {id_open, command_open},
    {id_open_script, command_open_script},
    {id_close, command_close},
    {id_save, command_save},
    {id_save_as, command_save_as},
    {id_exit, command_exit},
    {id_clear, command_clear},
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
    {id_speed_fastest, command_speed},
    {id_speed_ten, command_speed},
    {id_speed_four, command_speed},
    {id_speed_two, command_speed},
    {id_speed_real, command_speed},
    {id_zoom_one, command_zoom},
    {id_zoom_two, command_zoom},
    {id_zoom_three, command_zoom},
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
    if (!engine.clear_errors) set_enabled(state, id_clear, false);
    if (!platform.map_visible) set_enabled(state, id_hide_map, false);
    if (!platform.zoom_changed)
        for (std::uint16_t id : zoom_ids) set_enabled(state, id, false);
    state.speed = 0;
    set_checked(state, speed_ids[0], true);
    const std::uint32_t zoom = state.zoom;
    state.zoom = 0;  // so that the zoom's check mark is set
    state.running = true;
    shell_set_zoom(state, zoom);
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

const char* shell_discard_question(discard_reason reason) noexcept {
    switch (reason) {
        case discard_reason::new_world: return "Save the world before making a new one?";
        case discard_reason::open_world: return "Save the world before opening another?";
        case discard_reason::exit: break;
    }
    return "Save the world before Tarvolen ends?";
}

std::string shell_discard_detail(const shell_state& state) {
    char detail[200];
    std::snprintf(detail, sizeof detail,
                  "It has run %llu cycles since it was made, opened or saved; without saving, they are lost.",
                  static_cast<unsigned long long>(state.unsaved_cycles));
    return detail;
}

bool shell_would_ask(const shell_state& state) noexcept { return state.changed && state.screen_base; }

bool shell_may_discard(shell_state& state, discard_reason reason) noexcept {
    if (!shell_would_ask(state) || !state.platform->ask_unsaved) return true;
    std::string detail;
    try {
        detail = shell_discard_detail(state);
    } catch (...) {
        detail.clear();  // no memory for the secondary text: the question goes alone
    }
    const std::uint8_t dialog_flag = state.dialog_flag;
    state.dialog_flag = 1;
    const unsaved_answer answer =
        state.platform->ask_unsaved(state.platform->context, shell_discard_question(reason), detail.c_str());
    bool go_on = answer == unsaved_answer::discard;
    if (answer == unsaved_answer::save) go_on = save_first(state);
    state.dialog_flag = dialog_flag;
    return go_on && state.running;
}

void shell_request_exit(shell_state& state) noexcept {
    if (!state.running || !shell_may_discard(state, discard_reason::exit)) return;
    shell_finish(state);
}

void shell_set_speed(shell_state& state, std::uint8_t speed) noexcept {
    if (speed >= speed_count) return;
    set_checked(state, speed_ids[state.speed], false);
    state.speed = speed;
    set_checked(state, speed_ids[speed], true);
    state.speed_origin_ms = state.platform->clock_ms(state.platform->context);
    state.speed_cycles = 0;
    state.speed_credit = 0;
}

void shell_set_zoom(shell_state& state, std::uint32_t zoom) noexcept {
    if (zoom < 1 || zoom > zoom_most) zoom = 1;
    if (zoom == state.zoom) return;
    if (state.zoom >= 1 && state.zoom <= zoom_most) set_checked(state, zoom_ids[state.zoom - 1], false);
    state.zoom = zoom;
    set_checked(state, zoom_ids[zoom - 1], true);
    if (state.running && state.platform->zoom_changed) state.platform->zoom_changed(state.platform->context, zoom);
}

// The Open command without its dialog, for a path already known. A refused file leaves
// screen_base, the cycle count and the Save item as they were.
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
    // Cleared before shutdown and quit, so if either leads back here, or to a command or a frame,
    // that call returns at once.
    state.running = false;
    state.screen_base = nullptr;
    state.engine->shutdown();
    state.platform->quit(state.platform->context);
}

void shell_command(shell_state& state, std::uint16_t id) noexcept {
    if (!state.running) return;
    const menu_item_state* item = shell_item(state, id);
    // An enabled item with no row in command_actions, such as the Edit items, falls through the
    // loop and does nothing.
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
    } else if (id == id_hide_map && state.platform->map_visible) {
        state.map_shown = shown;
        state.platform->map_visible(state.platform->context, shown);
    }
    changed(state, id);
}

const menu_item_state* shell_item(const shell_state& state, std::uint16_t id) {
    const int i = menu_index(id);
    return i < 0 ? nullptr : &state.items[i];
}

// Two separate causes, so closing a dialog does not lift a pause the user chose.
bool shell_paused(const shell_state& state) { return state.pause_flag != 0 || state.dialog_flag != 0; }

std::uint32_t shell_time_value(std::uint32_t milliseconds) {
    // The millisecond count is taken as signed, as the runtime clock gives it;
    // widened so the product by 60 cannot overflow.
    const std::int64_t ms = static_cast<std::int32_t>(milliseconds);
    // Sixtieths of a second, cut toward zero: 1000 ms gives 60, 17 ms gives 1 and 16 ms gives 0.
    // In 32 signed bits the product would overflow after about ten hours.
    return static_cast<std::uint32_t>(ms * 60 / 1000);
}

void shell_frame(shell_state& state) noexcept {
    if (!state.running) return;
    const std::uint32_t time_value = shell_time_value(state.platform->clock_ms(state.platform->context));
    // The held press acts in the first frame that sees it, then once in
    // each sixtieth of a second: as often in every program and at every
    // frame rate.
    if (state.button_window != slot_none && (state.press_unseen || time_value != state.drag_time)) {
        state.engine->drag(state.button_window - 1, state.mouse_x, state.mouse_y, state.ctrl_flag);
        state.drag_time = time_value;
        // Turning or walking the ape, or carrying it across the map, changes
        // the world; picking an ape or tilting the brain view only the view.
        if ((state.button_window == slot_terrain) != (state.ctrl_flag != 0)) state.changed = true;
    }
    state.press_unseen = false;
    if (state.release_waiting) {
        state.release_waiting = false;
        state.button_window = slot_none;
    }
    // At a set speed a frame advances only while cycles are due.
    const bool held = speed_levels[state.speed] != 0 && state.speed_credit == 0;
    const std::uint8_t paused = shell_paused(state) || held ? 1 : 0;
    state.engine->frame(state.weather_flag, paused, time_value);
    // "&Close" follows the engine, which drops a script that failed.
    if (!state.script_name.empty() && state.engine->script_loaded && !state.engine->script_loaded())
        show_script(state);
    // A frame runs a cycle exactly when it is not paused and there is a world.
    if (paused || !state.screen_base) return;
    if (state.speed_credit > 0) --state.speed_credit;
    ++state.speed_cycles;
    ++state.cycles;
    ++state.unsaved_cycles;
    state.changed = true;
    if (state.cycles % statistics_every == 0) state.engine->statistics_take(state.cycles);
}

std::uint32_t shell_frames_due(shell_state& state) noexcept {
    const std::uint32_t rate = speed_levels[state.speed];
    if (!state.running) return 0;
    const std::uint32_t now = state.platform->clock_ms(state.platform->context);
    if (rate == 0) return 1;
    if (shell_paused(state)) {
        // Nothing is owed for the time the world stood still.
        state.speed_origin_ms = now;
        state.speed_cycles = 0;
        state.speed_credit = 0;
        return 1;
    }
    const std::uint64_t owed = static_cast<std::uint64_t>(now - state.speed_origin_ms) * rate / 1000;
    std::uint64_t due = owed > state.speed_cycles ? owed - state.speed_cycles : 0;
    // A machine that cannot keep up (or a long stall) is not made to catch
    // up in a burst: at most a tenth of a second's cycles are owed at once.
    const std::uint64_t most = rate / 10;
    if (due > most) {
        due = most;
        state.speed_cycles = 0;
        state.speed_origin_ms = now - static_cast<std::uint32_t>(most * 1000 / rate);
    }
    state.speed_credit = static_cast<std::uint32_t>(due);
    return due > 0 ? state.speed_credit : 1;
}

frame_pace shell_frame_pace(const shell_state& state) noexcept {
    if (!state.running || !state.screen_base) return frame_pace::none;
    if (shell_paused(state)) return state.button_window != slot_none ? frame_pace::display : frame_pace::still;
    return speed_levels[state.speed] == 0 ? frame_pace::full : frame_pace::display;
}

void shell_pace_threads(shell_state& state, frame_pace pace) noexcept {
    if (pace == frame_pace::none) return;  // no frames: nothing to share out
    // A world that stands still is drawn on the main thread alone.
    const std::uint32_t threads = pace == frame_pace::still || shell_paused(state) ? 1 : 0;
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
    if (state.running) {
        state.engine->key(static_cast<std::int32_t>(slot) - 1, code);
        if (code != 2078 && code != 2079) state.changed = true;  // those two only pick the next ape
    }
    return code;
}

void shell_ctrl_held(shell_state& state, bool held) noexcept { state.ctrl_flag = held ? 1 : 0; }

void shell_pointer_scaled(shell_state& state, std::int32_t x, std::int32_t y) noexcept {
    const std::int32_t zoom = static_cast<std::int32_t>(state.zoom < 1 ? 1 : state.zoom);
    // Floor division: a pointer left of or above the window stays negative.
    const auto floor_div = [zoom](std::int32_t v) { return v >= 0 ? v / zoom : -((-v + zoom - 1) / zoom); };
    shell_pointer(state, floor_div(x), floor_div(y));
}

void shell_key_up(shell_state& state, shell_key key) noexcept {
    if (key == shell_key::control) state.ctrl_flag = 0;
}

// Only the position is stored; the next frame's drag uses it, so several moves between two frames
// count as the last one.
void shell_pointer(shell_state& state, std::int32_t x, std::int32_t y) noexcept {
    state.mouse_x = x;
    state.mouse_y = y;
}

void shell_button_down(shell_state& state, std::uint8_t slot) noexcept {
    state.button_window = slot;
    state.press_unseen = slot != slot_none;
    // A release still waiting from an earlier click is dropped, or the coming frame would lift
    // this new press with it.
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
    // The command toggles, so the test on population_shown keeps a close from opening the window.
    // Going through it also updates the check mark.
    if (state.running && state.population_shown) command_population(state, id_population);
}

void shell_close_window(shell_state& state, std::uint8_t slot) noexcept {
    if (slot == slot_map) {
        shell_request_exit(state);
    } else if (slot == slot_terrain && state.terrain_shown) {
        shell_toggle_visibility(state, id_hide_terrain);
    }
}
