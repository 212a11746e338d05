// The parts the charts are drawn from.
#include "shell/chart/chart_parts.h"

#if TARVOLEN_HAVE_CAIRO

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>

namespace chart_parts {

void use(cairo_t* cr, colour c) { cairo_set_source_rgb(cr, c.r, c.g, c.b); }

std::string mark_text(double value, double step) {
    char text[32];
    if (step >= 1)
        std::snprintf(text, sizeof text, "%.0f", value);
    else
        std::snprintf(text, sizeof text, "%.*f", static_cast<int>(std::ceil(-std::log10(step))), value);
    return text;
}

void text_at(cairo_t* cr, const std::string& text, double x, double y, double align_x, double align_y) {
    cairo_text_extents_t e;
    cairo_text_extents(cr, text.c_str(), &e);
    cairo_move_to(cr, x - e.width * align_x - e.x_bearing, y - e.height * align_y - e.y_bearing);
    cairo_show_text(cr, text.c_str());
}

void draw_axes(cairo_t* cr, const panel& p, const char* x_label, const char* y_label) {
    cairo_set_font_size(cr, 12);
    cairo_set_line_width(cr, 1);
    for (double v = p.y.low; v <= p.y.high + p.y.step / 2; v += p.y.step) {
        use(cr, grid);
        cairo_move_to(cr, p.left, std::round(p.py(v)) + 0.5);
        cairo_line_to(cr, p.left + p.width, std::round(p.py(v)) + 0.5);
        cairo_stroke(cr);
        use(cr, ink);
        text_at(cr, mark_text(v, p.y.step), p.left - 6, p.py(v), 1, 0.5);
    }
    for (double v = p.x.low; v <= p.x.high + p.x.step / 2; v += p.x.step) {
        use(cr, grid);
        cairo_move_to(cr, std::round(p.px(v)) + 0.5, p.top);
        cairo_line_to(cr, std::round(p.px(v)) + 0.5, p.top + p.height);
        cairo_stroke(cr);
        use(cr, ink);
        text_at(cr, mark_text(v, p.x.step), p.px(v), p.top + p.height + 6, 0.5, 0);
    }
    use(cr, ink);
    cairo_rectangle(cr, p.left + 0.5, p.top + 0.5, p.width - 1, p.height - 1);
    cairo_stroke(cr);
    cairo_set_font_size(cr, 13);
    text_at(cr, x_label, p.left + p.width / 2, p.top + p.height + 24, 0.5, 0);
    cairo_save(cr);
    cairo_translate(cr, p.left - 52, p.top + p.height / 2);
    cairo_rotate(cr, -M_PI / 2);
    text_at(cr, y_label, 0, 0, 0.5, 0.5);
    cairo_restore(cr);
}

void draw_legend(cairo_t* cr, const panel& p, const std::vector<legend_entry>& entries) {
    cairo_set_font_size(cr, 12);
    double x = p.left + p.width;
    const double y = p.top - 11;
    for (auto e = entries.rbegin(); e != entries.rend(); ++e) {
        cairo_text_extents_t extents;
        cairo_text_extents(cr, e->label, &extents);
        x -= extents.x_advance;
        use(cr, ink);
        text_at(cr, e->label, x, y, 0, 0.5);
        use(cr, e->c);
        cairo_set_line_width(cr, 2.5);
        cairo_move_to(cr, x - 28, y);
        cairo_line_to(cr, x - 6, y);
        cairo_stroke(cr);
        x -= 28 + 18;
    }
}

void draw_steps(cairo_t* cr, const panel& p, const std::vector<chart_rate_span>& spans, colour c,
                double chart_rate_span::*value) {
    use(cr, c);
    cairo_set_line_width(cr, 2);
    for (std::size_t i = 0; i < spans.size(); ++i) {
        const double y = p.py(spans[i].*value);
        if (i == 0)
            cairo_move_to(cr, p.px(spans[i].from_day), y);
        else
            cairo_line_to(cr, p.px(spans[i].from_day), y);
        cairo_line_to(cr, p.px(spans[i].to_day), y);
    }
    cairo_stroke(cr);
}

namespace {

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

bool chart_png(int width, int height, const std::function<void(cairo_t*)>& draw, std::vector<std::uint8_t>& out,
               std::string& error) {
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

chart_scale scale_above(double most, int marks) {
    chart_scale scale = chart_scale_for(0, most, marks);
    if (scale.high <= most) scale.high += scale.step;
    return scale;
}

}  // namespace chart_parts

#endif
