// The frame driver, the error lines, the about screen and the buffers' places.
#include "interface/frame.h"

#include <array>

#include "core/error_list.h"
#include "interface/brain_view.h"
#include "interface/font.h"
#include "interface/interface_state.h"
#include "interface/map_view.h"
#include "interface/meters.h"
#include "interface/palette.h"
#include "interface/terrain_view.h"
#include "sim/sim_cycle.h"
#include "sim/sim_init.h"

#ifndef TARVOLEN_VERSION
#define TARVOLEN_VERSION "0.0.0"
#endif

namespace {

// The arena the last interface_init returned; none means frames do nothing.
std::uint8_t* frame_arena = nullptr;

constexpr const char* release_date = "22 Dec 2026";

// One line of the about screen: its first cell and its text, drawn with a
// second text after it when there is one. The platform and interface lines
// (texts none here) are the two the shell supplies.
struct about_line {
    std::int32_t x, y;
    const char* text;
    const char* more;
};

constexpr std::size_t about_platform_line = 2;
constexpr std::size_t about_interface_line = 3;

constexpr std::array<about_line, 12> about_lines = {{
    {136, 152, "the Tarvolen Simulation ", nullptr},
    {168, 164, "Version " TARVOLEN_VERSION "  ", release_date},
    {136, 188, nullptr, nullptr},
    {168, 200, nullptr, nullptr},
    {136, 224, "Copyright (c) 2026", nullptr},
    {168, 236, "the Tarvolen developers", nullptr},
    {168, 248, "All rights reserved.", nullptr},
    {136, 272, "For everyone who ever watched", nullptr},
    {136, 284, "an island and wondered what", nullptr},
    {136, 296, "might be living on it.", nullptr},
    {136, 320, "Watch them well,", nullptr},
    {136, 332, "and let them be.", nullptr},
}};

// The about screen's square: columns and rows 128 to 383.
constexpr std::int32_t about_left = 128;
constexpr std::int32_t about_right = 384;

// Draws text from (x, y), cut to the characters whose cells end inside the
// about square, so a long line from the shell stays inside it.
void draw_about_text(std::uint8_t* screen, const char* first, const char* second, std::int32_t x,
                     std::int32_t y) noexcept {
    std::array<char, 40> line{};
    const std::size_t room = static_cast<std::size_t>((about_right - x) / glyph_advance);
    std::size_t n = 0;
    for (const char* part : {first, second}) {
        for (const char* p = part; p && static_cast<std::uint8_t>(*p) >= 32 && n < room; ++p) line[n++] = *p;
    }
    line[n] = 0;
    draw_text(line.data(), x, y, point_visitor{plot_ink, screen});
}

}  // namespace

std::uint8_t* interface_init(std::uint8_t mode, std::uint32_t seed) noexcept {
    // After a read (mode 0) the reader's warnings about the file stay, so the
    // world they describe shows them.
    if (mode == 0)
        error_clear_keeping();
    else
        error_add(nullptr);
    if (mode != 2 && !sim_arena()) {
        frame_arena = nullptr;
        return nullptr;  // nothing to set up a world in
    }
    frame_arena = sim_init(mode, seed, arena_land_offset, arena_scratch_offset);
    return frame_arena;
}

void interface_frame(std::uint8_t weather_flag, std::uint8_t paused, std::uint32_t time_value) noexcept {
    if (!frame_arena) return;
    sim_group& group = sim_group_get();
    group.clock_ticks = time_value;  // before the cycle, so its rate count sees it
    if (paused != 1) sim_cycle(group);
    draw_frame(group, weather_flag);
}

void draw_frame(sim_group& group, std::uint8_t weather_flag) noexcept {
    if (interface_state_get().about_shown) return;
    draw_map(group);
    draw_terrain(group);  // reads the marks the map has just drawn, before any cloud
    if (weather_flag == 1) draw_weather_overlay(group);
    draw_meters(group);
    draw_errors(group);
    if (interface_state_get().brain_shown) draw_brain(group);
}

void draw_errors(sim_group& group) noexcept {
    const error_list& errors = error_list_get();
    if (errors.error_count == 0) return;
    const point_visitor ink{plot_ink, group.screen_base + terrain_buffer_at};
    for (std::int32_t k = 0; k < errors.error_count && k < error_slots; ++k)
        draw_text(errors.error_lines[k], 8, 74 + 12 * k, ink);
    if (errors.error_count == error_slots) draw_text(errors.error_lines[error_slots], 8, 290, ink);
}

void about_screen(const char* platform_line, const char* interface_line) noexcept {
    if (interface_state_get().about_shown || !frame_arena) {
        interface_state_get().about_shown = 0;
        return;
    }
    std::uint8_t* screen = frame_arena + terrain_buffer_at;
    for (std::int32_t y = about_left; y < about_right; ++y)
        clear_buffer(screen + (about_left | (y << 9)), static_cast<std::uint32_t>(about_right - about_left));
    for (std::size_t k = 0; k < about_lines.size(); ++k) {
        const about_line& line = about_lines[k];
        const char* text = line.text;
        if (k == about_platform_line) text = platform_line;
        if (k == about_interface_line) text = interface_line;
        draw_about_text(screen, text, line.more, line.x, line.y);
    }
    interface_state_get().about_shown = 1;
}

std::uint8_t* screen_buffer(std::int32_t which) noexcept {
    std::uint8_t* arena = sim_arena();
    if (!arena) return nullptr;
    if (which == 0) return arena + terrain_buffer_at;
    if (which == 1) return arena + map_buffer_at;
    return nullptr;
}
