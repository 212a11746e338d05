// The desktop shell's state and the two call tables it works through: the
// engine entries it drives and the platform services (dialogs, messages,
// windows) the toolkit layer provides. Nothing here needs a display.
#pragma once

#include <cstdint>
#include <string>

#include "shell/common/menu_table.h"

// A file handler: the whole file's bytes (the caller's, changed in place by
// the handler as it likes) and their count; 0 on success, -1 on failure.
using file_handler = std::int32_t (*)(std::uint8_t* bytes, std::uint32_t length);

// The engine entries the shell calls. The toolkit layer binds the real ones;
// tests bind recorders.
struct shell_engine {
    std::uint8_t* (*init)(std::uint8_t mode, std::uint32_t seed);
    void (*frame)(std::uint8_t weather_flag, std::uint8_t paused, std::uint32_t time_value);
    void (*drag)(std::int32_t window, std::int32_t x, std::int32_t y, std::uint8_t ctrl);
    void (*key)(std::int32_t window, std::int32_t code);
    void (*about)(const char* platform_line, const char* interface_line);
    void (*brain_visible)(bool shown);         // the brain view in the terrain window
    file_handler read_simulation;              // sim_file_read
    file_handler load_script;                  // script_load
    std::uint8_t* (*write_simulation)(std::uint32_t& length);  // sim_file_write
    void (*release)(void* block);              // releases what write_simulation gave
    void (*shutdown)();                        // releases the arena and the loaded script
    void (*threads)(std::uint32_t count);      // sim_threads_set: 0 the default, 1 the calling thread alone
    // The population statistics (stats/): begin counting afresh for a world
    // just made or opened (its first row, at cycle 0), and take the row of
    // the world as it stands after `cycle` cycles. Both read the world only.
    void (*statistics_start)();
    void (*statistics_take)(std::uint64_t cycle);
    // The error list as the terrain view shows it: the number of lines (a
    // full list's overflow line counted), and line k of them; none past the end.
    std::int32_t (*error_count)();
    const char* (*error_line)(std::int32_t index);
    // Empties the error list (Edit > Clear): the terrain view shows the brain
    // view again where the lines stood.
    void (*clear_errors)() = nullptr;
    // Whether a being script drives the beings (a script that fails at run
    // time is dropped by the engine), and dropping it: the beings go back to
    // their built-in behaviour.
    bool (*script_loaded)() = nullptr;
    void (*drop_script)() = nullptr;
};

// Answers to the question asked before a world with unsaved changes is
// discarded (by New, Open or the end of the program).
enum class unsaved_answer : std::uint8_t { save, discard, cancel };

// Results of a file dialog.
inline constexpr int dialog_chosen = 1;
inline constexpr int dialog_cancelled = 0;
inline constexpr int dialog_failed = -1;

// The platform's services. context is passed back to every call.
struct shell_platform {
    void* context;
    // The open and save dialogs: fill path and return dialog_chosen, or
    // return dialog_cancelled / dialog_failed. The save dialog finds in path
    // the name to offer (empty for none) and asks nothing itself before a
    // file is replaced: the shell asks once it knows the name it will write.
    int (*open_dialog)(void* context, std::string& path);
    int (*save_dialog)(void* context, std::string& path);
    // A message box captioned "Tarvolen File Error" with the OK button: text
    // is the main line, detail (possibly empty) the secondary text under it.
    void (*message)(void* context, const char* text, const char* detail);
    // A question with a button that does it and one that cancels (the
    // default): question is the main line, detail the secondary text; true
    // when the user chose to go on.
    bool (*confirm)(void* context, const char* question, const char* detail);
    // The item with this id changed its label, check mark or sensitivity.
    void (*menu_changed)(void* context, std::uint16_t id);
    void (*terrain_visible)(void* context, bool shown);
    void (*quit)(void* context);
    // Milliseconds since the program started.
    std::uint32_t (*clock_ms)(void* context);
    // Shows or hides the population window; none where the platform has
    // none (its menu item is then disabled).
    void (*population_visible)(void* context, bool shown) = nullptr;
    // The question before unsaved changes are discarded: question is the
    // main line, detail the secondary text; buttons Save (the default, so a
    // hasty Enter loses nothing), Discard and Cancel (also Escape).
    unsaved_answer (*ask_unsaved)(void* context, const char* question, const char* detail) = nullptr;
    // A warning captioned "Tarvolen File Warning" with the OK button: a file
    // that was read, but not whole.
    void (*warning)(void* context, const char* text, const char* detail) = nullptr;
    // The map picture hidden or shown in its window (the window and its menu
    // bar stay), and the pictures' zoom changed: both windows are resized to
    // zoom times their buffers' pixels.
    void (*map_visible)(void* context, bool shown) = nullptr;
    void (*zoom_changed)(void* context, std::uint32_t zoom) = nullptr;
};

inline constexpr std::size_t menu_label_chars = 20;  // a label buffer, 19 characters and the end
// An item's label as the menu holds it: room beyond the visibility items'
// 19 characters for "&Close" naming the loaded script.
inline constexpr std::size_t menu_item_label_chars = 64;

struct menu_item_state {
    char label[menu_item_label_chars];
    bool checked;
    bool enabled;
};

// Window slots as the shell numbers them: 0 none, 1 terrain, 2 map. The
// control input takes the slot minus one (0 terrain, 1 map, -1 neither).
inline constexpr std::uint8_t slot_none = 0;
inline constexpr std::uint8_t slot_terrain = 1;
inline constexpr std::uint8_t slot_map = 2;

struct shell_state {
    std::uint8_t pause_flag = 0;    // the user paused (menu or about screen)
    std::uint8_t dialog_flag = 0;   // a file dialog or file operation is running
    std::uint8_t timed_flag = 0;    // toggled by "&Timed"; no other effect
    std::uint8_t weather_flag = 1;  // the weather overlay is drawn on the map
    std::uint8_t ctrl_flag = 0;     // Ctrl is held
    std::uint8_t button_window = slot_none;  // slot where the left button went down
    bool press_unseen = false;      // the press has not yet reached a frame
    bool release_waiting = false;   // released before any frame saw the press
    std::int32_t mouse_x = 0;       // last pointer position, in that window's buffer pixels
    std::int32_t mouse_y = 0;
    std::string save_path;          // where "&Save" writes; empty at start
    bool terrain_shown = true;
    bool brain_shown = true;
    bool population_shown = false;
    bool running = false;           // between shell_start and shell_finish
    std::uint32_t frame_threads = 0;  // the thread count last set for the frames (0: the default)
    std::uint64_t cycles = 0;       // cycles the world has run since it was made or opened
    std::uint8_t* screen_base = nullptr;
    // Unsaved work: the world has run or been steered since it was made,
    // opened or saved. A world read only in part keeps its file marked, so
    // "&Save" asks before writing the smaller world over it.
    bool changed = false;
    std::uint64_t unsaved_cycles = 0;  // cycles run since then
    bool partial_file = false;
    std::string script_name;        // the loaded script's file name; empty for none
    bool map_shown = true;
    std::uint32_t zoom = 1;         // screen pixels per buffer pixel, each way
    // The world's speed: an index into speed_levels (0, as fast as it goes).
    // A slower speed runs its cycles on the clock: speed_origin_ms is when
    // the count speed_cycles began, and speed_credit the cycles still due.
    std::uint8_t speed = 0;
    std::uint32_t speed_origin_ms = 0;
    std::uint64_t speed_cycles = 0;
    std::uint32_t speed_credit = 0;
    // A held press acts once per sixtieth of a second, whatever the frame
    // rate: the time value at which it last acted.
    std::uint32_t drag_time = 0;
    menu_item_state items[menu_entry_count] = {};
    const shell_engine* engine = nullptr;
    const shell_platform* platform = nullptr;
};
