// The chart's layout drawn with cairo, and the runner's PNG file of it.
#include "shell/chart/chart_cairo.h"

#include <fontconfig/fontconfig.h>

#include <cmath>

#include "shell/chart/stats_chart.h"

namespace {

void use(cairo_t* cr, chart_colour c) { cairo_set_source_rgb(cr, c.red, c.green, c.blue); }

double advance(void* context, const char* text, double size) {
    auto* cr = static_cast<cairo_t*>(context);
    cairo_set_font_size(cr, size);
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    return e.x_advance;
}

// The text's ink box aligned on the point (x, y) of the current space.
void text_at(cairo_t* cr, const char* text, double x, double y, double align_x, double align_y) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text, &e);
    cairo_move_to(cr, x - e.width * align_x - e.x_bearing, y - e.height * align_y - e.y_bearing);
    cairo_show_text(cr, text);
}

void draw_text(cairo_t* cr, const chart_text& t) {
    cairo_set_font_size(cr, t.size);
    if (!t.upright) {
        text_at(cr, t.text.c_str(), t.x, t.y, t.align_x, t.align_y);
        return;
    }
    cairo_save(cr);
    cairo_translate(cr, t.x, t.y);
    cairo_rotate(cr, -M_PI / 2);
    text_at(cr, t.text.c_str(), 0, 0, t.align_x, t.align_y);
    cairo_restore(cr);
}

// The item's points as the current path.
void trace(cairo_t* cr, const chart_layout& layout, const chart_item& item) {
    for (std::uint32_t i = 0; i < item.count; ++i) {
        const chart_point& p = layout.points[item.first + i];
        if (i == 0)
            cairo_move_to(cr, p.x, p.y);
        else
            cairo_line_to(cr, p.x, p.y);
    }
}

void draw_line(cairo_t* cr, const chart_layout& layout, const chart_item& item) {
    cairo_set_line_width(cr, item.line_width);
    trace(cr, layout, item);
    if (item.count == 1) cairo_rel_line_to(cr, 0.01, 0);
    cairo_set_line_cap(cr, item.round_caps ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_BUTT);
    const double dash[] = {item.dash_on, item.dash_off};
    if (item.dash_on > 0) cairo_set_dash(cr, dash, 2, 0);
    cairo_stroke(cr);
    if (item.dash_on > 0) cairo_set_dash(cr, nullptr, 0, 0);
}

void draw_area(cairo_t* cr, const chart_layout& layout, const chart_item& item) {
    trace(cr, layout, item);
    cairo_close_path(cr);
    cairo_fill(cr);
}

void draw_item(cairo_t* cr, const chart_layout& layout, const chart_item& item) {
    if (item.shape == chart_shape::area && item.opacity < 1)
        cairo_set_source_rgba(cr, item.colour.red, item.colour.green, item.colour.blue, item.opacity);
    else
        use(cr, item.colour);
    switch (item.shape) {
        case chart_shape::fill:
            cairo_rectangle(cr, item.box.left, item.box.top, item.box.width, item.box.height);
            cairo_fill(cr);
            break;
        case chart_shape::frame:
            cairo_set_line_width(cr, item.line_width);
            cairo_rectangle(cr, item.box.left, item.box.top, item.box.width, item.box.height);
            cairo_stroke(cr);
            break;
        case chart_shape::line: draw_line(cr, layout, item); break;
        case chart_shape::text: draw_text(cr, layout.texts[item.text]); break;
        case chart_shape::area: draw_area(cr, layout, item); break;
    }
}

cairo_status_t append_bytes(void* closure, const unsigned char* data, unsigned int length) {
    auto* out = static_cast<std::vector<std::uint8_t>*>(closure);
    try {
        out->insert(out->end(), data, data + length);
    } catch (...) {
        return CAIRO_STATUS_NO_MEMORY;
    }
    return CAIRO_STATUS_SUCCESS;
}

}  // namespace

chart_measure chart_cairo_measure(cairo_t* cr) { return {advance, cr}; }

// A run of items in the same clip is drawn inside one clip.
void chart_cairo_draw(cairo_t* cr, const chart_layout& layout) {
    std::int32_t clip = -1;
    cairo_save(cr);
    for (const chart_item& item : layout.items) {
        if (item.clip != clip) {
            if (clip >= 0) cairo_restore(cr);
            clip = item.clip;
            if (clip >= 0) {
                const chart_box& box = layout.clips[static_cast<std::size_t>(clip)];
                cairo_save(cr);
                cairo_rectangle(cr, box.left, box.top, box.width, box.height);
                cairo_clip(cr);
            }
        }
        draw_item(cr, layout, item);
    }
    if (clip >= 0) cairo_restore(cr);
    cairo_restore(cr);
}

void chart_draw(cairo_t* cr, chart_layout& layout, double width, double height, const std::vector<stats_row>& rows,
                const std::string& title) {
    cairo_save(cr);
    cairo_select_font_face(cr, "sans-serif", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    chart_lay_out(layout, width, height, rows, title, chart_cairo_measure(cr));
    chart_cairo_draw(cr, layout);
    cairo_restore(cr);
}

bool chart_available() { return true; }

bool chart_cairo_png(int width, int height, const std::function<void(cairo_t*)>& draw,
                     std::vector<std::uint8_t>& out, std::string& error) {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    cairo_t* cr = cairo_create(surface);
    draw(cr);
    cairo_status_t status = cairo_status(cr);
    cairo_destroy(cr);
    out.clear();
    if (status == CAIRO_STATUS_SUCCESS) status = cairo_surface_write_to_png_stream(surface, append_bytes, &out);
    cairo_surface_destroy(surface);
    cairo_debug_reset_static_data();
    FcFini();
    if (status != CAIRO_STATUS_SUCCESS) {
        error = cairo_status_to_string(status);
        return false;
    }
    return true;
}

bool chart_encode(const std::vector<stats_row>& rows, const std::string& title, std::vector<std::uint8_t>& out,
                  std::string& error) {
    chart_layout layout;
    return chart_cairo_png(
        chart_width, chart_height,
        [&](cairo_t* cr) { chart_draw(cr, layout, chart_width, chart_height, rows, title); }, out, error);
}
