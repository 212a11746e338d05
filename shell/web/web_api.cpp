// The functions the page calls: start-up, frames, the two 8-bit pictures,
// the menu table and item states, commands with the page's dialog answers,
// keys, pointer and buttons. Everything the desktop shell decides is decided
// by the same shell logic here; the page only draws and forwards.
#include <emscripten.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>

#include "core/sim_group.h"
#include "core/worker_pool.h"
#include "interface/frame.h"
#include "script/script_host.h"
#include "shell/common/file_commands.h"
#include "shell/common/menu_table.h"
#include "shell/common/shell_commands.h"
#include "shell/web/web_shell.h"

namespace {

// Where a file named by the page lives: a picked file in the picked folder,
// a name typed for a save in the saved folder. A '/' cannot reach another
// folder: it becomes '_'.
std::string page_file_path(const char* folder, const char* name) {
    std::string path = std::string(folder) + "/" + name;
    for (std::size_t i = std::strlen(folder) + 1; i < path.size(); ++i)
        if (path[i] == '/') path[i] = '_';
    return path;
}

// Runs a command whose dialog the page has already answered.
void command_answered(std::uint16_t id, int answer, const std::string& path) {
    web_shell& web = web_shell_get();
    web.dialog_answer = answer;
    web.dialog_path = path;
    web.wrote_simulation = false;
    web.showed_message = false;
    shell_command(web.state, id);
    web.dialog_answer = dialog_cancelled;
    web.save_answer = dialog_cancelled;
    web.unsaved = unsaved_answer::cancel;
}

const char* item_label(int i) {
    if (i < 0 || i >= static_cast<int>(menu_entry_count)) return "";
    return web_shell_get().state.items[i].label;
}

}  // namespace

extern "C" {

// The most threads this build can run the pool on (1 without threads).
EMSCRIPTEN_KEEPALIVE int web_thread_limit() { return TARVOLEN_WEB_THREAD_LIMIT; }

// Makes the first world from seed (without has_seed from the clock) and the shell's
// state as at the desktop program's start, its cycles shared out over threads
// (1 to web_thread_limit; the world is the same on any number). With
// frame_clock set, frame k of each world has the time value k, so the page
// repeats exactly. 1 when a world could be made.
EMSCRIPTEN_KEEPALIVE int web_start(int has_seed, std::uint32_t seed, int frame_clock, int threads) {
    web_shell& web = web_shell_get();
    // Never the default: it counts the machine's cores, more than the
    // workers made at start-up, and a pool waiting for a missing worker hangs.
    sim_threads_set(static_cast<std::uint32_t>(std::clamp(threads, 1, web_thread_limit())));
    // The module's file system starts with a umask that leaves new files no
    // permissions at all; a saved file must be readable for its download.
    ::umask(022);
    ::mkdir(web_picked_folder, 0777);
    ::mkdir(web_saved_folder, 0777);
    web.frame_clock = frame_clock != 0;
    web.engine = web_engine();
    shell_start(web.state, web.engine, web_platform(), has_seed ? seed : shell_start_seed());
    return web.state.screen_base ? 1 : 0;
}

// One frame as the desktop program makes it on a repaint.
EMSCRIPTEN_KEEPALIVE void web_frame() {
    web_shell& web = web_shell_get();
    ++web.world_frames;
    shell_frame(web.state);
}

// 0 no frames are needed, 1 one per display frame (the world stands still),
// 2 as many as can be run, 3 web_frames_due frames per display frame (a set
// speed, or a still world under a held press).
EMSCRIPTEN_KEEPALIVE int web_pace() { return static_cast<int>(shell_frame_pace(web_shell_get().state)); }
EMSCRIPTEN_KEEPALIVE std::uint32_t web_frames_due() { return shell_frames_due(web_shell_get().state); }

// Cycles the world on show has run (frames that stood still run none).
EMSCRIPTEN_KEEPALIVE double web_cycles() { return static_cast<double>(web_shell_get().state.cycles); }

// The selected ape's facing, or -1 with none selected.
EMSCRIPTEN_KEEPALIVE int web_selected_facing() {
    const sim_group& group = sim_group_get();
    return group.selected_being < 0 ? -1 : group.beings[group.selected_being].facing;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t web_world_frames() { return web_shell_get().world_frames; }

// The 8-bit buffer of view 0 (terrain) or 1 (map), or none.
EMSCRIPTEN_KEEPALIVE std::uint8_t* web_buffer(int which) {
    return web_shell_get().state.screen_base ? screen_buffer(which) : nullptr;
}

EMSCRIPTEN_KEEPALIVE std::uint32_t web_threads() { return sim_threads(); }
EMSCRIPTEN_KEEPALIVE std::uint32_t web_beings() { return sim_group_get().number_beings; }
EMSCRIPTEN_KEEPALIVE std::uint32_t web_max_beings() { return sim_group_get().max_beings; }
EMSCRIPTEN_KEEPALIVE int web_selected() { return sim_group_get().selected_being; }
EMSCRIPTEN_KEEPALIVE int web_script_loaded() { return loaded_script != nullptr ? 1 : 0; }

// The menu table: the pop-ups, then each entry's pop-up, id, kind (0 item,
// 1 check, 2 separator) and its state now (label, check mark, enabled).
EMSCRIPTEN_KEEPALIVE int web_menu_popups() { return static_cast<int>(menu_popup_count); }
EMSCRIPTEN_KEEPALIVE const char* web_menu_popup_label(int p) {
    return p >= 0 && p < static_cast<int>(menu_popup_count) ? menu_popups[p] : "";
}
EMSCRIPTEN_KEEPALIVE int web_menu_entries() { return static_cast<int>(menu_entry_count); }
EMSCRIPTEN_KEEPALIVE int web_menu_popup(int i) { return i >= 0 && i < static_cast<int>(menu_entry_count) ? menu_table[i].popup : -1; }
EMSCRIPTEN_KEEPALIVE int web_menu_id(int i) { return i >= 0 && i < static_cast<int>(menu_entry_count) ? menu_table[i].id : 0; }
EMSCRIPTEN_KEEPALIVE int web_menu_kind(int i) {
    return i >= 0 && i < static_cast<int>(menu_entry_count) ? static_cast<int>(menu_table[i].kind) : 2;
}
EMSCRIPTEN_KEEPALIVE int web_menu_index(int id) { return menu_index(static_cast<std::uint16_t>(id)); }
EMSCRIPTEN_KEEPALIVE const char* web_item_label(int i) { return item_label(i); }
EMSCRIPTEN_KEEPALIVE int web_item_checked(int i) {
    return i >= 0 && i < static_cast<int>(menu_entry_count) && web_shell_get().state.items[i].checked ? 1 : 0;
}
EMSCRIPTEN_KEEPALIVE int web_item_enabled(int i) {
    return i >= 0 && i < static_cast<int>(menu_entry_count) && web_shell_get().state.items[i].enabled ? 1 : 0;
}

// Where the page puts a picked file with this name before it is opened.
EMSCRIPTEN_KEEPALIVE const char* web_picked_path(const char* name) {
    static std::string path;
    path = page_file_path(web_picked_folder, name);
    return path.c_str();
}

// A menu command. For "&Open..." and "Open Script..." name is the picked
// file's (put at web_picked_path first); for "Save &As..." the name typed;
// none when the page's dialog was cancelled, or the command has no dialog.
// The unsaved-work question, asked by the page before a command that would
// discard the world: whether it must be asked (0 or 1), its texts for New
// (0), Open (1) or Exit (2), and the answer (0 save, 1 discard, 2 cancel)
// that the next command's question then gives. With save and no save target,
// web_save_answer first names the file the save writes.
EMSCRIPTEN_KEEPALIVE int web_would_ask() { return shell_would_ask(web_shell_get().state) ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE const char* web_unsaved_question(int reason) {
    return shell_discard_question(static_cast<discard_reason>(std::clamp(reason, 0, 2)));
}
EMSCRIPTEN_KEEPALIVE const char* web_unsaved_detail() {
    static std::string detail;
    detail = shell_discard_detail(web_shell_get().state);
    return detail.c_str();
}
EMSCRIPTEN_KEEPALIVE void web_unsaved_answer(int answer) {
    web_shell_get().unsaved = static_cast<unsaved_answer>(std::clamp(answer, 0, 2));
}
EMSCRIPTEN_KEEPALIVE int web_has_save_target() { return web_shell_get().state.save_path.empty() ? 0 : 1; }
EMSCRIPTEN_KEEPALIVE void web_save_answer(const char* name) {
    web_shell& web = web_shell_get();
    web.save_answer = dialog_chosen;
    web.save_path = page_file_path(web_saved_folder, name);
}

// The command Ctrl with this letter chooses (0 for none), and the zoom: the
// page's own, remembered by the page, given to the shell at start.
EMSCRIPTEN_KEEPALIVE int web_accelerator(int letter) { return menu_accelerator_id(static_cast<char>(letter)); }
EMSCRIPTEN_KEEPALIVE void web_set_zoom(int zoom) {
    shell_set_zoom(web_shell_get().state, static_cast<std::uint32_t>(zoom));
}

// Ctrl as the event reports it, before its key or press.
EMSCRIPTEN_KEEPALIVE void web_ctrl(int held) { shell_ctrl_held(web_shell_get().state, held != 0); }

EMSCRIPTEN_KEEPALIVE void web_command(int id, const char* name) {
    if (!name) {
        command_answered(static_cast<std::uint16_t>(id), dialog_cancelled, std::string());
        return;
    }
    const char* folder = id == id_save_as ? web_saved_folder : web_picked_folder;
    command_answered(static_cast<std::uint16_t>(id), dialog_chosen, page_file_path(folder, name));
}

// The file a save has just written (a path in the module's file system), or
// none when the last command wrote nothing or showed a failure.
EMSCRIPTEN_KEEPALIVE const char* web_saved_file() {
    const web_shell& web = web_shell_get();
    return web.wrote_simulation && !web.showed_message ? web.state.save_path.c_str() : nullptr;
}

// A picked file too large to be read: the page refuses it before copying it
// into memory, with the message the shell shows for it.
EMSCRIPTEN_KEEPALIVE double web_open_limit() { return static_cast<double>(file_open_limit); }
EMSCRIPTEN_KEEPALIVE void web_refuse_large_file(const char* name) {
    web_platform().message(nullptr, message_too_large, name);
}

// The name the save dialog offers: the current save target's, or none.
EMSCRIPTEN_KEEPALIVE const char* web_save_name() {
    const std::string& path = web_shell_get().state.save_path;
    const std::size_t slash = path.find_last_of('/');
    return path.c_str() + (slash == std::string::npos ? 0 : slash + 1);
}

// 1 while a page dialog is up: frames still draw but the world stands still.
EMSCRIPTEN_KEEPALIVE void web_dialog(int open) { web_shell_get().state.dialog_flag = open ? 1 : 0; }

// Keys: 1 Ctrl, 2 left, 3 right, 4 up, 5 down, 0 any other; slot 1 terrain,
// 2 map, 0 neither. Returns the code sent to the control input, or 0.
EMSCRIPTEN_KEEPALIVE int web_key_down(int slot, int key) {
    return shell_key_down(web_shell_get().state, static_cast<std::uint8_t>(slot), static_cast<shell_key>(key));
}
EMSCRIPTEN_KEEPALIVE void web_key_up(int key) { shell_key_up(web_shell_get().state, static_cast<shell_key>(key)); }

// Pointer positions in buffer pixels (the page divides out its zoom).
EMSCRIPTEN_KEEPALIVE void web_pointer(int x, int y) { shell_pointer(web_shell_get().state, x, y); }
EMSCRIPTEN_KEEPALIVE void web_button_down(int slot) {
    shell_button_down(web_shell_get().state, static_cast<std::uint8_t>(slot));
}
EMSCRIPTEN_KEEPALIVE void web_button_up() { shell_button_up(web_shell_get().state); }
EMSCRIPTEN_KEEPALIVE void web_close_window(int slot) {
    shell_close_window(web_shell_get().state, static_cast<std::uint8_t>(slot));
}

}  // extern "C"
