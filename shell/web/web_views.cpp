// The two pictures as the page paints them: only the rows that changed since
// the page last painted a view are converted through the palette into RGBA,
// and the page puts only the box of them that changed on its canvas. A still
// world's frames change little (the brain view turning, marks pulsing), and
// what stays as it was costs the browser nothing.
#include <emscripten.h>

#include <cstdint>
#include <cstring>

#include "interface/frame.h"
#include "shell/common/picture_colours.h"
#include "shell/common/shell_commands.h"
#include "shell/web/web_shell.h"

namespace {

// The landscape palette as the screen shows it, as RGBA bytes in memory
// order: the high byte of each 16-bit component, alpha opaque.
std::uint32_t colours[256];
bool colours_made = false;

struct view_copy {
    std::uint32_t width;
    std::uint8_t* rgba;       // the picture in RGBA, 4 bytes a pixel, rows top to bottom
    std::uint8_t* shown;      // the 8-bit pixels as last taken
    bool taken;               // shown holds a taking (none before the first, or after a new arena)
    const std::uint8_t* taken_from;  // the buffer shown was taken from
    std::uint32_t first, count;  // the rows the last taking changed
    std::uint32_t left, right;   // and the columns left..right - 1 within them
};

std::uint8_t terrain_rgba[terrain_width * terrain_width * 4];
std::uint8_t map_rgba[map_width * map_width * 4];
std::uint8_t terrain_shown[terrain_width * terrain_width];
std::uint8_t map_shown[map_width * map_width];
view_copy views[2] = {{terrain_width, terrain_rgba, terrain_shown, false, nullptr, 0, 0, 0, 0},
                      {map_width, map_rgba, map_shown, false, nullptr, 0, 0, 0, 0}};

// The columns of rows first..last - 1 where a and b differ: left..right - 1.
void changed_columns(const std::uint8_t* a, const std::uint8_t* b, std::uint32_t w, std::uint32_t first,
                     std::uint32_t last, std::uint32_t& left, std::uint32_t& right) {
    left = w;
    right = 0;
    for (std::uint32_t y = first; y < last; ++y) {
        const std::uint8_t* p = a + y * w;
        const std::uint8_t* q = b + y * w;
        std::uint32_t l = 0, r = w;
        while (l < left && p[l] == q[l]) ++l;
        while (r > right && r > l && p[r - 1] == q[r - 1]) --r;
        if (l < left) left = l;
        if (r > right) right = r;
    }
    if (right < left) right = left;
}

}  // namespace

extern "C" {

// Takes view 0 (terrain) or 1 (map) as it stands: the rows from the first to
// the last that differ from the last taking are converted into the view's
// RGBA picture. Returns the number of rows from the first changed row to the
// last (0: none changed, or no world); web_view_first gives the first.
// The first taking, and the first after a new arena, changes every pixel.
EMSCRIPTEN_KEEPALIVE std::uint32_t web_view_take(int which) {
    if (which != 0 && which != 1) return 0;
    const web_shell& web = web_shell_get();
    if (!web.state.screen_base) return 0;
    if (!colours_made) {
        picture_colours(colour_order::rgba, colours);
        colours_made = true;
    }
    view_copy& v = views[which];
    const std::uint8_t* pixels = screen_buffer(which);
    const std::uint32_t w = v.width;
    std::uint32_t first = 0, last = w;  // every row, the first time
    if (v.taken && v.taken_from == pixels) {
        while (first < w && std::memcmp(pixels + first * w, v.shown + first * w, w) == 0) ++first;
        while (last > first && std::memcmp(pixels + (last - 1) * w, v.shown + (last - 1) * w, w) == 0) --last;
    }
    v.first = first;
    v.count = last - first;
    if (v.count == 0) return 0;
    v.left = 0;
    v.right = w;
    if (v.taken && v.taken_from == pixels) changed_columns(pixels, v.shown, w, first, last, v.left, v.right);
    std::memcpy(v.shown + first * w, pixels + first * w, v.count * w);
    picture_convert(pixels + first * w, w, v.count, colours, v.rgba + 4u * w * first, 4u * w);
    v.taken = true;
    v.taken_from = pixels;
    return v.count;
}

// The last taking's first changed row, and its columns that changed: from
// web_view_left, web_view_columns of them.
EMSCRIPTEN_KEEPALIVE std::uint32_t web_view_first(int which) { return which == 0 || which == 1 ? views[which].first : 0; }
EMSCRIPTEN_KEEPALIVE std::uint32_t web_view_left(int which) { return which == 0 || which == 1 ? views[which].left : 0; }
EMSCRIPTEN_KEEPALIVE std::uint32_t web_view_columns(int which) {
    return which == 0 || which == 1 ? views[which].right - views[which].left : 0;
}

// The view's RGBA picture (all of it, as of the last taking).
EMSCRIPTEN_KEEPALIVE std::uint8_t* web_view_rgba(int which) {
    return which == 0 || which == 1 ? views[which].rgba : nullptr;
}

// Milliseconds between the frames of a still world (paused, or a dialog up),
// as the desktop programs run them.
EMSCRIPTEN_KEEPALIVE std::uint32_t web_still_interval() { return still_frame_interval_ms; }

}  // extern "C"
