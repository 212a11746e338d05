// The population window: the statistics rows of the world on show, laid out
// as the runner's chart and drawn with cairo on a drawing area that fills
// the window.
#include "shell/gtk/population_window.h"

#include <gtk/gtk.h>

#include <vector>

#include "shell/chart/chart_cairo.h"
#include "shell/common/engine_binding.h"

namespace {

constexpr guint redraw_interval_ms = 250;  // four times a second

GtkWidget* window = nullptr;
GtkWidget* area = nullptr;
guint redraw_source = 0;
void (*close_request)() = nullptr;
// The rows in order, oldest first, as the chart takes them; room for the
// whole history is made once, so a redraw allocates nothing.
std::vector<stats_row> rows;
chart_layout layout;
// The chart is drawn into a picture in the program's memory and that is
// painted into the window in one piece: drawn straight onto the window, its
// lines and text would be drawn by the X server, which then holds up the
// painting of the other two windows and takes a core from the simulation's
// threads.
cairo_surface_t* picture = nullptr;

cairo_surface_t* picture_of_size(int width, int height) {
    if (picture &&
        (cairo_image_surface_get_width(picture) != width || cairo_image_surface_get_height(picture) != height)) {
        cairo_surface_destroy(picture);
        picture = nullptr;
    }
    if (!picture) picture = cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, height);
    return picture;
}

gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer) {
    const stats_history& history = population_history();
    rows.clear();
    for (std::uint32_t i = 0; i < history.count; ++i) rows.push_back(stats_history_at(history, i));
    const int width = gtk_widget_get_allocated_width(widget);
    const int height = gtk_widget_get_allocated_height(widget);
    if (rows.empty() || width <= 0 || height <= 0) {
        cairo_set_source_rgb(cr, 1, 1, 1);
        cairo_paint(cr);
        return TRUE;
    }
    cairo_surface_t* surface = picture_of_size(width, height);
    cairo_t* chart = cairo_create(surface);
    chart_draw(chart, layout, width, height, rows, chart_window_title);
    cairo_destroy(chart);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_paint(cr);
    return TRUE;
}

gboolean on_redraw(gpointer) {
    gtk_widget_queue_draw(area);
    return G_SOURCE_CONTINUE;
}

gboolean on_delete(GtkWidget*, GdkEvent*, gpointer) {
    if (close_request) close_request();
    return TRUE;  // hidden through the shell, never destroyed
}

}  // namespace

void population_window_init(void (*on_close)()) {
    close_request = on_close;
    rows.reserve(stats_history_rows);
    window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), "Tarvolen: Population");
    gtk_window_set_default_size(GTK_WINDOW(window), 720, 480);
    gtk_window_move(GTK_WINDOW(window), 808, 331);
    area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, 400, 300);
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), nullptr);
    gtk_container_add(GTK_CONTAINER(window), area);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
}

void population_window_show(bool shown) {
    if (!window) return;
    if (shown) {
        gtk_widget_show_all(window);
        gtk_window_present(GTK_WINDOW(window));
        if (!redraw_source) redraw_source = g_timeout_add(redraw_interval_ms, on_redraw, nullptr);
    } else {
        gtk_widget_hide(window);
        if (redraw_source) g_source_remove(redraw_source);
        redraw_source = 0;
    }
}
