// The shell's behaviour without a display: start-up, the menu commands, the
// visibility items, the frame step, keys, pointer and window closing.
#pragma once

#include <cstdint>
#include <string>

#include "shell/common/shell_state.h"

// The texts the about screen shows for this platform's desktop program (or the page).
#ifdef _WIN32
inline constexpr const char* about_platform_line = "Windows";
inline constexpr const char* about_interface_line = "Pelmar Interface";
#elif defined(__EMSCRIPTEN__)
inline constexpr const char* about_platform_line = "Web Browser";
inline constexpr const char* about_interface_line = "WebAssembly Interface";
#else
inline constexpr const char* about_platform_line = "Linux";
inline constexpr const char* about_interface_line = "GTK 3 Interface";
#endif

// Sets the flags and the menu items' labels, checks and sensitivity as at
// start-up ("&Save", "Hide Meters" and "&Close" disabled) and makes the first
// world: engine.init(2, seed). Both tables must outlive the state.
void shell_start(shell_state& state, const shell_engine& engine, const shell_platform& platform,
                 std::uint32_t seed) noexcept;

// The seed of the first world when none is given: the wall clock as a
// 64-bit count of 100-nanosecond steps since 1601 (the system time as
// Windows keeps it), the exclusive-or of its two halves.
[[nodiscard]] std::uint32_t shell_start_seed() noexcept;

// Opens a simulation file given at start (the desktop's "open with"), as
// "&Open..." does after its dialog: on success the world is rebuilt around it,
// it becomes the save target and "&Save" is enabled. True on success.
bool shell_open_world(shell_state& state, const std::string& path) noexcept;

// Releases the simulation and the loaded script (once); then quits.
void shell_finish(shell_state& state) noexcept;

// What would discard the world on show.
enum class discard_reason : std::uint8_t { new_world, open_world, exit };

// Before the world is discarded: when it holds unsaved work, asks whether to
// save it first (Save saves to the save target, or through Save As when there
// is none). True to go on: nothing unsaved, "Discard", or a save that wrote
// the world; false for "Cancel" or a save that did not happen.
bool shell_may_discard(shell_state& state, discard_reason reason) noexcept;

// Whether discarding the world now would ask first: it holds unsaved work.
[[nodiscard]] bool shell_would_ask(const shell_state& state) noexcept;

// The question's main line for the reason, and its secondary text for the
// world as it stands (how long it has run unsaved).
[[nodiscard]] const char* shell_discard_question(discard_reason reason) noexcept;
[[nodiscard]] std::string shell_discard_detail(const shell_state& state);

// "E&xit" and closing the map window: asks about unsaved work, then ends.
void shell_request_exit(shell_state& state) noexcept;

// The world's speed (an index into speed_levels) and the pictures' zoom
// (1 to zoom_most; any other value counts as 1): the check marks follow,
// and a zoom that changed reaches the platform.
void shell_set_speed(shell_state& state, std::uint8_t speed) noexcept;
void shell_set_zoom(shell_state& state, std::uint32_t zoom) noexcept;

// Runs the menu command with this id; unknown ids and disabled items do nothing.
void shell_command(shell_state& state, std::uint16_t id) noexcept;

// The visibility items: toggles the label between its "Hide" and "Show"
// forms (first four characters) and applies the item's meaning: 40022 the
// brain view, 40023 the terrain window, 40024 the map picture (its window
// stays, with the menu bar); 40021 changes the label only.
void shell_toggle_visibility(shell_state& state, std::uint16_t id) noexcept;

// The item state of this id (none for an unknown id).
[[nodiscard]] const menu_item_state* shell_item(const shell_state& state, std::uint16_t id);

// True while the simulation must not advance: paused by the user or a dialog.
[[nodiscard]] bool shell_paused(const shell_state& state);

// Milliseconds since start to the frame's time value in sixtieths of a second
// (signed, truncating as the engine's clock expects).
[[nodiscard]] std::uint32_t shell_time_value(std::uint32_t milliseconds);

// One frame: a held left button first (control_drag with the last pointer
// position), then interface_frame(weather_flag, paused, time value); a frame
// that ran a cycle counts it, and every statistics_every cycles the
// population statistics take a row.
void shell_frame(shell_state& state) noexcept;

// How often the main loop must run frames: never once the program has ended
// or when there is no world (no arena could be had: a frame does nothing);
// a few a second while the world stands still (paused, or a dialog open: a
// frame only redraws, the map's marks pulsing with the time and the brain
// view turning); as often as the machine allows while it advances as fast
// as it goes; once per display frame (shell_frames_due frames each time)
// while it advances at a set speed, or stands still under a held press.
enum class frame_pace : std::uint8_t { none, still, full, display };
inline constexpr std::uint32_t still_frame_interval_ms = 100;  // 10 frames a second
[[nodiscard]] frame_pace shell_frame_pace(const shell_state& state) noexcept;

// At the display pace, the frames to run in this display frame, one at
// least: the cycles the speed owes by the clock (at most a tenth of a
// second's), each frame running one of them; a frame beyond them only
// redraws. At full speed, or paused, one.
[[nodiscard]] std::uint32_t shell_frames_due(shell_state& state) noexcept;

// Brings the engine's thread count in line with the pace; the toolkit layer
// calls it whenever it puts a frame source in place. While the world stands
// still a frame is one picture, drawn on the main thread alone: the worker
// threads would cost more waking for its few strips than they save. While
// it advances, every core shares the work again (the engine's default).
void shell_pace_threads(shell_state& state, frame_pace pace) noexcept;

// Keys: the toolkit layer maps its key symbols onto these.
enum class shell_key : std::uint8_t { other, control, left, right, up, down };

// A key press in a window slot: Ctrl sets ctrl_flag and sends nothing; an
// arrow sends 28..31 (plus 2048 with Ctrl held) to control_key with the
// window's control index. Returns the code sent, or 0.
std::int32_t shell_key_down(shell_state& state, std::uint8_t slot, shell_key key) noexcept;
void shell_key_up(shell_state& state, shell_key key) noexcept;

// Ctrl as the window system reports it with a key or a button (pressed
// while another program had the focus, it sent no key of its own here).
void shell_ctrl_held(shell_state& state, bool held) noexcept;

// Pointer and left button, positions in the window's buffer pixels. A press
// acts in every frame while the button is held, and in one frame at least:
// a press released before any frame saw it acts once, in the next frame.
void shell_pointer(shell_state& state, std::int32_t x, std::int32_t y) noexcept;
// The same for a position in the window's screen pixels: divided by the zoom.
void shell_pointer_scaled(shell_state& state, std::int32_t x, std::int32_t y) noexcept;
void shell_button_down(shell_state& state, std::uint8_t slot) noexcept;
void shell_button_up(shell_state& state) noexcept;

// A window's close request: the map window ends the program (asking first
// about unsaved work), the terrain window is hidden as "Hide Terrain" hides it.
void shell_close_window(shell_state& state, std::uint8_t slot) noexcept;

// The population window's own close request: it is hidden and the Control
// menu's item loses its check mark, as choosing the item again would do.
void shell_close_population(shell_state& state) noexcept;

// Cycles between two rows of the population statistics: one an hour of
// island time.
inline constexpr std::uint64_t statistics_every = 60;
