// The population chart for the page: the layout of the runner's chart over
// the page's canvas, from the rows of the world on show, as flat numbers the
// page reads straight out of the module's memory. Text widths come from the
// canvas's own font, so the legends fit the letters the page draws.
#include <emscripten.h>

#include <vector>

#include "shell/chart/chart_layout.h"
#include "shell/common/engine_binding.h"
#include "shell/common/shell_commands.h"
#include "shell/web/web_shell.h"

// The advance of a text in the page's sans-serif face at a pixel size; the
// measuring canvas is made once.
EM_JS(double, page_text_advance, (const char* text, double size), {
    if (!Module.chartMeasure) Module.chartMeasure = new OffscreenCanvas(1, 1).getContext('2d');
    const measure = Module.chartMeasure;
    measure.font = size + 'px sans-serif';
    return measure.measureText(UTF8ToString(text)).width;
});

namespace {

// Each item as 16 numbers, in this order. Lines and areas: first and count
// of their points; texts: left, top = the anchor, width, height = the
// alignment, first = the size, count = 1 when upright.
enum item_field {
    f_shape, f_red, f_green, f_blue, f_line_width, f_round_caps, f_clip,
    f_left, f_top, f_width, f_height, f_first, f_count,
    f_opacity, f_dash_on, f_dash_off,
    item_fields
};

chart_layout layout;
std::vector<stats_row> rows;
std::vector<double> items;
std::vector<double> points;
std::vector<double> clips;

double advance(void*, const char* text, double size) { return page_text_advance(text, size); }

void flatten() {
    items.assign(layout.items.size() * item_fields, 0.0);
    for (std::size_t i = 0; i < layout.items.size(); ++i) {
        const chart_item& item = layout.items[i];
        double* f = items.data() + i * item_fields;
        f[f_shape] = static_cast<double>(item.shape);
        f[f_red] = item.colour.red;
        f[f_green] = item.colour.green;
        f[f_blue] = item.colour.blue;
        f[f_line_width] = item.line_width;
        f[f_round_caps] = item.round_caps ? 1 : 0;
        f[f_clip] = item.clip;
        f[f_opacity] = item.opacity;
        f[f_dash_on] = item.dash_on;
        f[f_dash_off] = item.dash_off;
        if (item.shape == chart_shape::text) {
            const chart_text& t = layout.texts[item.text];
            f[f_left] = t.x;
            f[f_top] = t.y;
            f[f_width] = t.align_x;
            f[f_height] = t.align_y;
            f[f_first] = t.size;
            f[f_count] = t.upright ? 1 : 0;
        } else {
            f[f_left] = item.box.left;
            f[f_top] = item.box.top;
            f[f_width] = item.box.width;
            f[f_height] = item.box.height;
            f[f_first] = item.first;
            f[f_count] = item.count;
        }
    }
    points.clear();
    for (const chart_point& p : layout.points) points.insert(points.end(), {p.x, p.y});
    clips.clear();
    for (const chart_box& box : layout.clips) clips.insert(clips.end(), {box.left, box.top, box.width, box.height});
}

}  // namespace

extern "C" {

// Rows held for the chart now, and the newest one's cycle: the page redraws
// when either (or its canvas's size) has changed.
EMSCRIPTEN_KEEPALIVE std::uint32_t web_chart_rows() { return population_history().count; }
EMSCRIPTEN_KEEPALIVE double web_chart_last_cycle() {
    const stats_history& history = population_history();
    return history.count ? static_cast<double>(stats_history_at(history, history.count - 1).cycle) : -1.0;
}

// Lays the chart out over width x height pixels; returns the number of
// items (0 with no rows).
EMSCRIPTEN_KEEPALIVE int web_chart_lay_out(double width, double height) {
    const stats_history& history = population_history();
    rows.clear();
    for (std::uint32_t i = 0; i < history.count; ++i) rows.push_back(stats_history_at(history, i));
    chart_lay_out(layout, width, height, rows, chart_window_title, {advance, nullptr});
    flatten();
    return static_cast<int>(layout.items.size());
}

EMSCRIPTEN_KEEPALIVE int web_chart_item_fields() { return item_fields; }
EMSCRIPTEN_KEEPALIVE const double* web_chart_items() { return items.data(); }
// The points as x, y pairs, and the clips as left, top, width, height.
EMSCRIPTEN_KEEPALIVE const double* web_chart_points() { return points.data(); }
EMSCRIPTEN_KEEPALIVE const double* web_chart_clips() { return clips.data(); }
// Item i's text (UTF-8), or none for an item that is no text.
EMSCRIPTEN_KEEPALIVE const char* web_chart_text(int i) {
    if (i < 0 || static_cast<std::size_t>(i) >= layout.items.size()) return nullptr;
    const chart_item& item = layout.items[static_cast<std::size_t>(i)];
    return item.shape == chart_shape::text ? layout.texts[item.text].text.c_str() : nullptr;
}

// The population window's own close box.
EMSCRIPTEN_KEEPALIVE void web_close_population() { shell_close_population(web_shell_get().state); }

}  // extern "C"
