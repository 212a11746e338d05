// The menu bar of the map window as data: the four pop-ups and their items
// with ids, labels ('&' marks the mnemonic) and kinds, in the order shown.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

enum class menu_kind : std::uint8_t {
    item,       // a plain command
    check,      // a command that shows a check mark
    separator,  // a line between groups, no id
};

struct menu_entry {
    std::uint8_t popup;  // index into menu_popups
    std::uint16_t id;    // 0 for a separator
    const char* label;   // none for a separator
    menu_kind kind;
};

// Command ids: the low 16 bits that select an action.
inline constexpr std::uint16_t id_new = 40101;
inline constexpr std::uint16_t id_open = 40102;
inline constexpr std::uint16_t id_open_script = 40103;
inline constexpr std::uint16_t id_close = 40104;
inline constexpr std::uint16_t id_save = 40105;
inline constexpr std::uint16_t id_save_as = 40106;
inline constexpr std::uint16_t id_exit = 40107;
inline constexpr std::uint16_t id_undo = 40256;
inline constexpr std::uint16_t id_cut = 40257;
inline constexpr std::uint16_t id_copy = 40258;
inline constexpr std::uint16_t id_paste = 40259;
inline constexpr std::uint16_t id_clear = 40260;
inline constexpr std::uint16_t id_pause = 40017;
inline constexpr std::uint16_t id_timed = 40018;
inline constexpr std::uint16_t id_previous_ape = 40019;
inline constexpr std::uint16_t id_next_ape = 40020;
inline constexpr std::uint16_t id_hide_meters = 40021;
inline constexpr std::uint16_t id_hide_brain = 40022;
inline constexpr std::uint16_t id_hide_terrain = 40023;
inline constexpr std::uint16_t id_hide_map = 40024;
inline constexpr std::uint16_t id_no_weather = 40025;
inline constexpr std::uint16_t id_about = 40255;
// Beyond the original menus: the population window, after the last item of
// the Control menu.
inline constexpr std::uint16_t id_population = 40026;
// The world's speed, fastest first, and the pictures' zoom, after it.
inline constexpr std::uint16_t id_speed_fastest = 40027;
inline constexpr std::uint16_t id_speed_ten = 40028;
inline constexpr std::uint16_t id_speed_four = 40029;
inline constexpr std::uint16_t id_speed_two = 40030;
inline constexpr std::uint16_t id_speed_real = 40031;
inline constexpr std::uint16_t id_zoom_one = 40032;
inline constexpr std::uint16_t id_zoom_two = 40033;
inline constexpr std::uint16_t id_zoom_three = 40034;

// Cycles a second of each speed, in the order of its items (0: as fast as
// the machine goes). Real time is one cycle per sixtieth of a second, the
// clock's own unit and the display's frame.
inline constexpr std::uint16_t speed_ids[] = {id_speed_fastest, id_speed_ten, id_speed_four, id_speed_two,
                                              id_speed_real};
inline constexpr std::uint32_t speed_levels[] = {0, 600, 240, 120, 60};
inline constexpr std::size_t speed_count = std::size(speed_levels);
static_assert(std::size(speed_ids) == speed_count);
inline constexpr std::uint16_t zoom_ids[] = {id_zoom_one, id_zoom_two, id_zoom_three};
inline constexpr std::uint32_t zoom_most = std::size(zoom_ids);  // zooms 1 to 3

inline constexpr const char* menu_popups[] = {"&File", "&Edit", "&Control", "&Help"};
inline constexpr std::size_t menu_popup_count = std::size(menu_popups);

inline constexpr menu_entry menu_table[] = {
    {0, id_new, "&New", menu_kind::item},
    {0, 0, nullptr, menu_kind::separator},
    {0, id_open, "&Open...", menu_kind::item},
    {0, id_open_script, "Open Script...", menu_kind::item},
    {0, 0, nullptr, menu_kind::separator},
    {0, id_close, "&Close", menu_kind::item},
    {0, 0, nullptr, menu_kind::separator},
    {0, id_save, "&Save", menu_kind::item},
    {0, id_save_as, "Save &As...", menu_kind::item},
    {0, 0, nullptr, menu_kind::separator},
    {0, id_exit, "E&xit", menu_kind::item},
    {1, id_undo, "&Undo", menu_kind::item},
    {1, 0, nullptr, menu_kind::separator},
    {1, id_cut, "Cu&t", menu_kind::item},
    {1, id_copy, "&Copy", menu_kind::item},
    {1, id_paste, "&Paste", menu_kind::item},
    {1, id_clear, "C&lear", menu_kind::item},
    {2, id_pause, "&Pause", menu_kind::check},
    {2, id_timed, "&Timed", menu_kind::check},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_previous_ape, "P&revious Ape", menu_kind::item},
    {2, id_next_ape, "&Next Ape", menu_kind::item},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_hide_meters, "Hide Meters", menu_kind::item},
    {2, id_hide_brain, "Hide Brain", menu_kind::item},
    {2, id_hide_terrain, "Hide Terrain", menu_kind::item},
    {2, id_hide_map, "Hide Map", menu_kind::item},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_no_weather, "No &Weather", menu_kind::check},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_population, "Pop&ulation", menu_kind::check},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_speed_fastest, "As &Fast as It Goes", menu_kind::check},
    {2, id_speed_ten, "&10\u00D7 Real Time", menu_kind::check},
    {2, id_speed_four, "&4\u00D7 Real Time", menu_kind::check},
    {2, id_speed_two, "&2\u00D7 Real Time", menu_kind::check},
    {2, id_speed_real, "Real Ti&me", menu_kind::check},
    {2, 0, nullptr, menu_kind::separator},
    {2, id_zoom_one, "Actual &Size", menu_kind::check},
    {2, id_zoom_two, "&Double Size", menu_kind::check},
    {2, id_zoom_three, "Tr&iple Size", menu_kind::check},
    {3, id_about, "&About Tarvolen...", menu_kind::item},
};
inline constexpr std::size_t menu_entry_count = std::size(menu_table);

// The accelerators, the same in every program: Ctrl with the letter.
struct menu_accelerator {
    std::uint16_t id;
    char letter;  // upper case
};
inline constexpr menu_accelerator menu_accelerators[] = {
    {id_new, 'N'}, {id_open, 'O'}, {id_save, 'S'}, {id_exit, 'Q'}, {id_pause, 'P'},
};

// The id Ctrl with this letter (either case) chooses, or 0.
[[nodiscard]] std::uint16_t menu_accelerator_id(char letter) noexcept;

// Index of the entry with this id in menu_table, or -1 (also for 0).
[[nodiscard]] int menu_index(std::uint16_t id) noexcept;

// Converts a label to the toolkit's mnemonic form: '&' becomes '_', and a
// literal '_' is doubled so it is not taken as a mnemonic. out holds
// capacity bytes and is always terminated; returns false when it was cut.
bool menu_mnemonic_label(const char* label, char* out, std::size_t capacity) noexcept;
