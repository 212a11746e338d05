// The desktop program: the map window with the menu bar and the terrain
// window, the frame loop on the GTK main loop, painting of the two 8-bit
// buffers through the landscape palette, input, dialogs and messages.
#include <gtk/gtk.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

#include "interface/frame.h"
#include "interface/palette.h"
#include "shell/common/command_line.h"
#include "shell/common/file_commands.h"
#include "shell/common/menu_table.h"
#include "shell/common/picture_colours.h"
#include "shell/common/settings_file.h"
#include "shell/common/shell_commands.h"
#include "shell/common/engine_binding.h"
#include "shell/gtk/population_window.h"

namespace {

struct gtk_shell {
    shell_state state;
    GtkWidget* map_window = nullptr;
    GtkWidget* terrain_window = nullptr;
    GtkWidget* map_area = nullptr;
    GtkWidget* terrain_area = nullptr;
    GtkWidget* items[menu_entry_count] = {};
    bool syncing_menu = false;      // the shell itself is setting a check mark
    cairo_surface_t* map_surface = nullptr;
    cairo_surface_t* terrain_surface = nullptr;
    std::uint32_t colours[256] = {};  // 0x00RRGGBB, the landscape palette's high bytes
    guint idle_source = 0;          // runs frames as fast as they go
    guint still_source = 0;         // runs a few frames a second while the world stands still
    guint display_source = 0;       // runs the frames due once per display frame
    gint64 start_time = 0;          // monotonic microseconds at start
    std::string settings_path;      // the settings file, under the user's config folder
    std::uint32_t kept_zoom = 0;    // the zoom the file holds
};

gtk_shell shell;

// --- Painting -------------------------------------------------------------

// Copies an 8-bit buffer through the palette into a cairo RGB24 surface of
// the same size (on the worker pool, so a paint holds up the frames as
// little as it can) and paints it at the widget's origin, each buffer pixel
// a square of zoom × zoom screen pixels.
void paint_buffer(cairo_t* cr, cairo_surface_t* surface, const std::uint8_t* pixels, int width) {
    cairo_surface_flush(surface);
    picture_convert(pixels, static_cast<std::uint32_t>(width), static_cast<std::uint32_t>(width), shell.colours,
                    cairo_image_surface_get_data(surface),
                    static_cast<std::size_t>(cairo_image_surface_get_stride(surface)));
    cairo_surface_mark_dirty(surface);
    cairo_scale(cr, shell.state.zoom, shell.state.zoom);
    cairo_set_source_surface(cr, surface, 0, 0);
    cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_NEAREST);
    cairo_rectangle(cr, 0, 0, width, width);
    cairo_fill(cr);
}

// A plain image surface in the program's memory, which cairo copies to the
// window system on each paint. A surface that lives in memory shared with
// the X server would save that copy, but before the next picture may be
// written into it the program must wait for the server to finish reading the
// last one: a round trip on every paint, which measured dearer (about 2 % of
// the frame rate against 1 %).
cairo_surface_t* make_surface(int width) { return cairo_image_surface_create(CAIRO_FORMAT_RGB24, width, width); }

gboolean on_draw(GtkWidget* widget, cairo_t* cr, gpointer) {
    std::uint8_t* base = shell.state.screen_base;
    if (!base) return TRUE;
    if (widget == shell.terrain_area) {
        if (!shell.terrain_surface) shell.terrain_surface = make_surface(terrain_width);
        paint_buffer(cr, shell.terrain_surface, base, terrain_width);
    } else {
        if (!shell.map_surface) shell.map_surface = make_surface(map_width);
        paint_buffer(cr, shell.map_surface, base + map_buffer_at, map_width);
    }
    return TRUE;
}

void queue_paint() {
    if (shell.state.map_shown) gtk_widget_queue_draw(shell.map_area);
    if (shell.state.terrain_shown) gtk_widget_queue_draw(shell.terrain_area);
}

// --- The frame loop -------------------------------------------------------

void schedule_frames();

// While the simulation runs, an idle source makes one frame per main-loop
// iteration: the simulation goes as fast as the machine allows, and the
// queued draws are coalesced by the frame clock into the display's pace.
gboolean on_idle(gpointer) {
    shell_frame(shell.state);
    queue_paint();
    if (shell_frame_pace(shell.state) != frame_pace::full) {
        shell.idle_source = 0;
        schedule_frames();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// While the world stands still, the map's marks still pulse with the time
// and the brain view turns: a few frames a second show that, and between
// them the main loop sleeps.
gboolean on_still(gpointer) {
    shell_frame(shell.state);
    queue_paint();
    if (shell_frame_pace(shell.state) != frame_pace::still) {
        shell.still_source = 0;
        schedule_frames();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// At a set speed (and in a still world under a held press) the frames due
// run once per display frame.
gboolean on_display(gpointer) {
    for (std::uint32_t n = shell_frames_due(shell.state); n > 0; --n) shell_frame(shell.state);
    queue_paint();
    if (shell_frame_pace(shell.state) != frame_pace::display) {
        shell.display_source = 0;
        schedule_frames();
        return G_SOURCE_REMOVE;
    }
    return G_SOURCE_CONTINUE;
}

// One display frame, a little short of the display's 60 a second, so that
// every sixtieth of a second of the clock has a frame.
constexpr guint display_interval_ms = 16;

void remove_source(guint& source) {
    if (source) g_source_remove(source);
    source = 0;
}

// Puts the right frame source in place for the current state; none at all
// when frames would do nothing, so the main loop then sleeps.
void schedule_frames() {
    const frame_pace pace = shell_frame_pace(shell.state);
    shell_pace_threads(shell.state, pace);
    if (pace != frame_pace::full) remove_source(shell.idle_source);
    if (pace != frame_pace::still) remove_source(shell.still_source);
    if (pace != frame_pace::display) remove_source(shell.display_source);
    if (pace == frame_pace::still && !shell.still_source)
        shell.still_source = g_timeout_add(still_frame_interval_ms, on_still, nullptr);
    if (pace == frame_pace::display && !shell.display_source)
        shell.display_source = g_timeout_add(display_interval_ms, on_display, nullptr);
    if (pace == frame_pace::full && !shell.idle_source) shell.idle_source = g_idle_add(on_idle, nullptr);
}

// --- Platform services for the shell logic --------------------------------

GtkWindow* dialog_parent() { return GTK_WINDOW(shell.map_window); }

// Ctrl+L in a file dialog gives the focus to its location entry before the
// entry is realized, which happens only at the dialog's next layout; a key
// event in that gap (the release of Ctrl or L, or quick typing while the
// main loop is busy) would be sent to an unrealized widget, where the
// toolkit refuses it with a critical warning and the key is lost. Popups
// that take the keys as they open (a completion list, a menu) can do the
// same. So before any window of the program handles a key, the widget it
// will hand the key to is realized, with its parents.
gboolean realize_focus_hook(GSignalInvocationHint*, guint count, const GValue* values, gpointer) {
    if (count < 1) return TRUE;
    GObject* object = static_cast<GObject*>(g_value_get_object(&values[0]));
    if (!GTK_IS_WINDOW(object) || !gtk_widget_get_realized(GTK_WIDGET(object))) return TRUE;
    GtkWidget* focus = gtk_window_get_focus(GTK_WINDOW(object));
    if (focus && gtk_widget_get_visible(focus) && !gtk_widget_get_realized(focus)) gtk_widget_realize(focus);
    return TRUE;  // stay installed
}

void realize_focus_before_keys() {
    for (const char* signal : {"key-press-event", "key-release-event"})
        g_signal_add_emission_hook(g_signal_lookup(signal, GTK_TYPE_WIDGET), 0, realize_focus_hook, nullptr,
                                   nullptr);
}

// The dialogs run their own main loop: frames go on drawing meanwhile (the
// dialog flag keeps the simulation still), so the frame source is switched
// to the still pace before the dialog opens. The save dialog asks
// nothing before a file is replaced: the shell asks about the name it will
// actually write, once the suffix is on it. A name it offers (after the user
// declined to replace a file) is put back into the dialog.
int run_file_dialog(bool save, std::string& path) {
    schedule_frames();
    GtkWidget* dialog = gtk_file_chooser_dialog_new(
        save ? save_dialog_title : open_dialog_title, dialog_parent(),
        save ? GTK_FILE_CHOOSER_ACTION_SAVE : GTK_FILE_CHOOSER_ACTION_OPEN, "_Cancel", GTK_RESPONSE_CANCEL,
        save ? "_Save" : "_Open", GTK_RESPONSE_ACCEPT, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    GtkFileFilter* filter = gtk_file_filter_new();
    if (save) {
        gtk_file_filter_set_name(filter, save_filter_name);
        gtk_file_filter_add_pattern(filter, "*.tvl");
        gtk_file_filter_add_pattern(filter, "*.TVL");
        gtk_file_chooser_set_do_overwrite_confirmation(chooser, FALSE);
        if (!path.empty()) {
            gchar* folder = g_path_get_dirname(path.c_str());
            gchar* name = g_path_get_basename(path.c_str());
            gtk_file_chooser_set_current_folder(chooser, folder);
            gtk_file_chooser_set_current_name(chooser, name);
            g_free(folder);
            g_free(name);
        }
    } else {
        gtk_file_filter_set_name(filter, open_filter_name);
        gtk_file_filter_add_pattern(filter, "*");
    }
    gtk_file_chooser_add_filter(chooser, filter);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    int result = dialog_cancelled;
    if (gtk_dialog_run(GTK_DIALOG(dialog)) == GTK_RESPONSE_ACCEPT) {
        if (gchar* name = gtk_file_chooser_get_filename(chooser)) {
            // Out of memory for the path: the dialog failed (no exception may
            // unwind through the toolkit's frames).
            try {
                path = name;
                result = dialog_chosen;
            } catch (...) {
                result = dialog_failed;
            }
            g_free(name);
        } else {
            result = dialog_failed;
        }
    }
    gtk_widget_destroy(dialog);
    return result;
}

int open_dialog(void*, std::string& path) { return run_file_dialog(false, path); }
int save_dialog(void*, std::string& path) { return run_file_dialog(true, path); }

// A modal message dialog with the main line and, when there is one, the
// secondary text; its answer.
gint run_message(GtkMessageType type, GtkButtonsType buttons, const char* title, const char* text,
                 const char* detail) {
    schedule_frames();
    GtkWidget* dialog = gtk_message_dialog_new(dialog_parent(), GTK_DIALOG_MODAL, type, buttons, "%s", text);
    if (detail && *detail) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
    gtk_window_set_title(GTK_WINDOW(dialog), title);
    if (buttons == GTK_BUTTONS_NONE) {
        gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Cancel", GTK_RESPONSE_CANCEL, "_Replace", GTK_RESPONSE_ACCEPT,
                               nullptr);
        gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_CANCEL);
    }
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    return response;
}

void message(void*, const char* text, const char* detail) {
    run_message(GTK_MESSAGE_ERROR, GTK_BUTTONS_OK, file_error_caption, text, detail);
}

void warning(void*, const char* text, const char* detail) {
    run_message(GTK_MESSAGE_WARNING, GTK_BUTTONS_OK, warning_caption, text, detail);
}

// Save, Discard or Cancel before unsaved work is lost; Save is the default,
// Escape (or closing the question) cancels.
unsaved_answer ask_unsaved(void*, const char* question, const char* detail) {
    schedule_frames();
    GtkWidget* dialog =
        gtk_message_dialog_new(dialog_parent(), GTK_DIALOG_MODAL, GTK_MESSAGE_WARNING, GTK_BUTTONS_NONE, "%s", question);
    if (detail && *detail) gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s", detail);
    gtk_window_set_title(GTK_WINDOW(dialog), "Tarvolen");
    gtk_dialog_add_buttons(GTK_DIALOG(dialog), "_Discard", GTK_RESPONSE_REJECT, "_Cancel", GTK_RESPONSE_CANCEL,
                           "_Save", GTK_RESPONSE_ACCEPT, nullptr);
    gtk_dialog_set_default_response(GTK_DIALOG(dialog), GTK_RESPONSE_ACCEPT);
    const gint response = gtk_dialog_run(GTK_DIALOG(dialog));
    gtk_widget_destroy(dialog);
    if (response == GTK_RESPONSE_ACCEPT) return unsaved_answer::save;
    return response == GTK_RESPONSE_REJECT ? unsaved_answer::discard : unsaved_answer::cancel;
}

bool confirm(void*, const char* question, const char* detail) {
    return run_message(GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, replace_dialog_title, question, detail) ==
           GTK_RESPONSE_ACCEPT;
}

// Brings one menu item in line with the shell's item state.
void menu_changed(void*, std::uint16_t id) {
    const int i = menu_index(id);
    if (i < 0 || !shell.items[i]) return;
    const menu_item_state& item = shell.state.items[i];
    GtkWidget* widget = shell.items[i];
    char label[2 * menu_item_label_chars];
    menu_mnemonic_label(item.label, label, sizeof label);
    if (std::strcmp(gtk_menu_item_get_label(GTK_MENU_ITEM(widget)), label) != 0)
        gtk_menu_item_set_label(GTK_MENU_ITEM(widget), label);
    gtk_widget_set_sensitive(widget, item.enabled);
    if (GTK_IS_CHECK_MENU_ITEM(widget)) {
        shell.syncing_menu = true;
        gtk_check_menu_item_set_active(GTK_CHECK_MENU_ITEM(widget), item.checked);
        shell.syncing_menu = false;
    }
    std::printf("tarvolen: item %u \"%s\" %s %s\n", static_cast<unsigned>(id), item.label,
                item.checked ? "checked" : "unchecked", item.enabled ? "enabled" : "greyed");
    std::fflush(stdout);
}

// Where the terrain window stands: right of the map window at any zoom
// (286, 331 at actual size).
int terrain_left() { return 10 + static_cast<int>(map_width * shell.state.zoom) + 20; }

// Both windows' top: 331, or higher where the terrain picture would reach
// below the monitor's work area (never above its top).
int windows_top() {
    int top = 331;
    GdkDisplay* display = gdk_display_get_default();
    GdkMonitor* monitor = display ? gdk_display_get_primary_monitor(display) : nullptr;
    if (!monitor && display) monitor = gdk_display_get_monitor(display, 0);
    if (!monitor) return top;
    GdkRectangle work;
    gdk_monitor_get_workarea(monitor, &work);
    const int height = static_cast<int>(terrain_width * shell.state.zoom);
    if (work.height > 0 && top + height > work.y + work.height) top = std::max(work.y, work.y + work.height - height);
    return top;
}

void terrain_visible(void*, bool shown) {
    if (shown) {
        gtk_widget_show(shell.terrain_window);
        gtk_window_move(GTK_WINDOW(shell.terrain_window), terrain_left(), windows_top());
    } else {
        gtk_widget_hide(shell.terrain_window);
    }
}

// The map picture hidden leaves the window with its menu bar alone.
void map_visible(void*, bool shown) {
    gtk_widget_set_visible(shell.map_area, shown);
    gtk_window_resize(GTK_WINDOW(shell.map_window), 1, 1);  // shrinks to what it holds
}

void size_areas() {
    const int zoom = static_cast<int>(shell.state.zoom);
    gtk_widget_set_size_request(shell.map_area, map_width * zoom, map_width * zoom);
    gtk_widget_set_size_request(shell.terrain_area, terrain_width * zoom, terrain_width * zoom);
}

// The zoom changed: both pictures take their new size (the windows follow),
// the terrain window moves beside the map, and the zoom is kept for the next run.
void zoom_changed(void*, std::uint32_t zoom) {
    size_areas();
    gtk_window_resize(GTK_WINDOW(shell.map_window), 1, 1);
    gtk_window_resize(GTK_WINDOW(shell.terrain_window), 1, 1);
    gtk_window_move(GTK_WINDOW(shell.map_window), 10, windows_top());
    if (shell.state.terrain_shown) gtk_window_move(GTK_WINDOW(shell.terrain_window), terrain_left(), windows_top());
    if (zoom != shell.kept_zoom && !shell.settings_path.empty() && settings_write_zoom(shell.settings_path, zoom))
        shell.kept_zoom = zoom;
}

void quit(void*) {
    schedule_frames();
    gtk_main_quit();
}

void population_visible(void*, bool shown) { population_window_show(shown); }

std::uint32_t clock_ms(void*) {
    return static_cast<std::uint32_t>((g_get_monotonic_time() - shell.start_time) / 1000);
}

const shell_platform platform{
    .context = nullptr, .open_dialog = open_dialog, .save_dialog = save_dialog, .message = message,
    .confirm = confirm, .menu_changed = menu_changed, .terrain_visible = terrain_visible, .quit = quit,
    .clock_ms = clock_ms, .population_visible = population_visible, .ask_unsaved = ask_unsaved, .warning = warning,
    .map_visible = map_visible, .zoom_changed = zoom_changed,
};

// --- Menus and input --------------------------------------------------------

void on_menu_activate(GtkMenuItem*, gpointer data) {
    if (shell.syncing_menu) return;
    const auto id = static_cast<std::uint16_t>(GPOINTER_TO_UINT(data));
    shell_command(shell.state, id);
    // A check item toggles itself when chosen; show the flag it stands for.
    menu_changed(nullptr, id);
    schedule_frames();
}

GtkWidget* build_menu_bar(GtkAccelGroup* accel_group) {
    GtkWidget* bar = gtk_menu_bar_new();
    GtkWidget* popups[menu_popup_count] = {};
    char label[64];
    for (std::size_t p = 0; p < menu_popup_count; ++p) {
        menu_mnemonic_label(menu_popups[p], label, sizeof label);
        GtkWidget* top = gtk_menu_item_new_with_mnemonic(label);
        popups[p] = gtk_menu_new();
        gtk_menu_set_accel_group(GTK_MENU(popups[p]), accel_group);
        gtk_menu_item_set_submenu(GTK_MENU_ITEM(top), popups[p]);
        gtk_menu_shell_append(GTK_MENU_SHELL(bar), top);
    }
    for (std::size_t i = 0; i < menu_entry_count; ++i) {
        const menu_entry& entry = menu_table[i];
        GtkWidget* widget = nullptr;
        if (entry.kind == menu_kind::separator) {
            widget = gtk_separator_menu_item_new();
        } else {
            menu_mnemonic_label(entry.label, label, sizeof label);
            widget = entry.kind == menu_kind::check ? gtk_check_menu_item_new_with_mnemonic(label)
                                                    : gtk_menu_item_new_with_mnemonic(label);
            g_signal_connect(widget, "activate", G_CALLBACK(on_menu_activate), GUINT_TO_POINTER(entry.id));
            // The accelerators every program shares; Ctrl with an arrow
            // key stays the control input's.
            for (const menu_accelerator& a : menu_accelerators)
                if (a.id == entry.id)
                    gtk_widget_add_accelerator(widget, "activate", accel_group,
                                               gdk_unicode_to_keyval(static_cast<guint32>(a.letter - 'A' + 'a')),
                                               GDK_CONTROL_MASK, GTK_ACCEL_VISIBLE);
            shell.items[i] = widget;
        }
        gtk_menu_shell_append(GTK_MENU_SHELL(popups[entry.popup]), widget);
    }
    return bar;
}

std::uint8_t slot_of(GtkWidget* widget) {
    if (widget == shell.terrain_window || widget == shell.terrain_area) return slot_terrain;
    if (widget == shell.map_window || widget == shell.map_area) return slot_map;
    return slot_none;
}

shell_key key_of(guint keyval) {
    switch (keyval) {
        case GDK_KEY_Control_L:
        case GDK_KEY_Control_R: return shell_key::control;
        case GDK_KEY_Left:
        case GDK_KEY_KP_Left: return shell_key::left;
        case GDK_KEY_Right:
        case GDK_KEY_KP_Right: return shell_key::right;
        case GDK_KEY_Up:
        case GDK_KEY_KP_Up: return shell_key::up;
        case GDK_KEY_Down:
        case GDK_KEY_KP_Down: return shell_key::down;
        default: return shell_key::other;
    }
}

// Arrow keys go to the control input and stop there; every other key goes on
// to the accelerators and the menu bar's mnemonics. Ctrl counts as held when
// the event says so, also when it went down while another window had the
// focus. Each code sent is reported on stdout, as the Windows program does.
gboolean on_key_press(GtkWidget* window, GdkEventKey* event, gpointer) {
    const shell_key key = key_of(event->keyval);
    if (key != shell_key::control) shell_ctrl_held(shell.state, (event->state & GDK_CONTROL_MASK) != 0);
    const std::int32_t code = shell_key_down(shell.state, slot_of(window), key);
    if (code) {
        std::printf("tarvolen: key %d window %u\n", static_cast<int>(code), static_cast<unsigned>(slot_of(window)));
        std::fflush(stdout);
    }
    return key != shell_key::control && key != shell_key::other;
}

gboolean on_key_release(GtkWidget*, GdkEventKey* event, gpointer) {
    shell_key_up(shell.state, key_of(event->keyval));
    return FALSE;
}

// A Ctrl released while another window (a dialog) had the focus never
// reaches these windows; losing the focus counts as releasing it.
gboolean on_focus_out(GtkWidget*, GdkEventFocus*, gpointer) {
    shell_key_up(shell.state, shell_key::control);
    return FALSE;
}

gboolean on_button_press(GtkWidget* area, GdkEventButton* event, gpointer) {
    if (event->button != GDK_BUTTON_PRIMARY || event->type != GDK_BUTTON_PRESS) return FALSE;
    shell_ctrl_held(shell.state, (event->state & GDK_CONTROL_MASK) != 0);
    shell_pointer_scaled(shell.state, static_cast<std::int32_t>(event->x), static_cast<std::int32_t>(event->y));
    shell_button_down(shell.state, slot_of(area));
    schedule_frames();  // a still world under a held press is drawn at the display's pace
    return TRUE;
}

gboolean on_button_release(GtkWidget*, GdkEventButton* event, gpointer) {
    if (event->button == GDK_BUTTON_PRIMARY) shell_button_up(shell.state);
    return TRUE;
}

// A dialog or menu that opens while the button is held takes its release
// away from the areas (the toolkit's grab, or the window system's grab
// broken): that ends the held press, or the selected ape would go on
// turning or walking by itself.
void on_grab_notify(GtkWidget*, gboolean was_grabbed, gpointer) {
    if (!was_grabbed) shell_button_up(shell.state);
}

gboolean on_grab_broken(GtkWidget*, GdkEvent*, gpointer) {
    shell_button_up(shell.state);
    return FALSE;
}

gboolean on_motion(GtkWidget*, GdkEventMotion* event, gpointer) {
    shell_pointer_scaled(shell.state, static_cast<std::int32_t>(event->x), static_cast<std::int32_t>(event->y));
    return TRUE;
}

gboolean on_delete(GtkWidget* window, GdkEvent*, gpointer) {
    shell_close_window(shell.state, slot_of(window));
    schedule_frames();
    return TRUE;  // the shell hides or ends; the toolkit destroys nothing itself
}

// --- Start-up -------------------------------------------------------------

GtkWidget* make_area(int size) {
    GtkWidget* area = gtk_drawing_area_new();
    gtk_widget_set_size_request(area, size, size);
    gtk_widget_add_events(area, GDK_BUTTON_PRESS_MASK | GDK_BUTTON_RELEASE_MASK | GDK_POINTER_MOTION_MASK);
    g_signal_connect(area, "draw", G_CALLBACK(on_draw), nullptr);
    g_signal_connect(area, "button-press-event", G_CALLBACK(on_button_press), nullptr);
    g_signal_connect(area, "button-release-event", G_CALLBACK(on_button_release), nullptr);
    g_signal_connect(area, "motion-notify-event", G_CALLBACK(on_motion), nullptr);
    g_signal_connect(area, "grab-notify", G_CALLBACK(on_grab_notify), nullptr);
    g_signal_connect(area, "grab-broken-event", G_CALLBACK(on_grab_broken), nullptr);
    return area;
}

GtkWidget* make_window(const char* title, int x, int y, GtkAccelGroup* accel_group) {
    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), title);
    gtk_window_set_resizable(GTK_WINDOW(window), FALSE);
    gtk_window_move(GTK_WINDOW(window), x, y);
    gtk_window_add_accel_group(GTK_WINDOW(window), accel_group);
    g_signal_connect(window, "key-press-event", G_CALLBACK(on_key_press), nullptr);
    g_signal_connect(window, "key-release-event", G_CALLBACK(on_key_release), nullptr);
    g_signal_connect(window, "focus-out-event", G_CALLBACK(on_focus_out), nullptr);
    g_signal_connect(window, "delete-event", G_CALLBACK(on_delete), nullptr);
    return window;
}

// The window icon, built into the program, at every size it holds; the
// window manager picks the one that fits.
void set_window_icon() {
    GList* icons = nullptr;
    for (const char* size : {"32", "64", "128"}) {
        const std::string path = std::string("/org/tarvolen/icons/tarvolen-") + size + ".png";
        if (GdkPixbuf* icon = gdk_pixbuf_new_from_resource(path.c_str(), nullptr)) icons = g_list_append(icons, icon);
    }
    if (icons) gtk_window_set_default_icon_list(icons);
    g_list_free_full(icons, g_object_unref);
}

// Prints text whole on a stream; false when it could not be written.
bool print(std::FILE* stream, const char* text) {
    return std::fputs(text, stream) >= 0 && std::fflush(stream) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    g_set_prgname("tarvolen");
    // The toolkit's own options go first; what is left is ours. Asking for
    // the usage or the version needs no display.
    gtk_parse_args(&argc, &argv);
    start_request request;
    try {
        request = parse_start_arguments(argc, argv);
    } catch (...) {
        print(stderr, "tarvolen: out of memory\n");
        return 1;
    }
    switch (request.action) {
        case start_action::usage: return print(stdout, desktop_usage()) ? 0 : 1;
        case start_action::version: return print(stdout, desktop_version()) ? 0 : 1;
        case start_action::refuse:
            std::fprintf(stderr, "tarvolen: %s\n(tarvolen --help shows what it takes)\n", request.problem.c_str());
            return 2;
        case start_action::run: break;
    }
    if (!gtk_init_check(&argc, &argv)) {
        print(stderr, "tarvolen: cannot open the display (is DISPLAY set?); for runs without one, see tarvolen-cli --help\n");
        return 1;
    }
    g_set_application_name("Tarvolen");
    realize_focus_before_keys();
    set_window_icon();
    shell.start_time = g_get_monotonic_time();
    const std::uint32_t seed = shell_start_seed();

    picture_colours(colour_order::xrgb, shell.colours);

    GtkAccelGroup* accel_group = gtk_accel_group_new();
    // The zoom of the last run, kept under the user's config folder.
    shell.settings_path = std::string(g_get_user_config_dir()) + "/tarvolen/settings";
    shell.state.zoom = shell.kept_zoom = settings_read_zoom(shell.settings_path);
    shell.map_window = make_window("Tarvolen: Map", 10, 331, accel_group);
    shell.terrain_window = make_window("Tarvolen: Terrain", terrain_left(), 331, accel_group);
    shell.map_area = make_area(map_width);
    shell.terrain_area = make_area(terrain_width);
    size_areas();
    GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(column), build_menu_bar(accel_group), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(column), shell.map_area, FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(shell.map_window), column);
    gtk_container_add(GTK_CONTAINER(shell.terrain_window), shell.terrain_area);

    population_window_init([] { shell_close_population(shell.state); });
    shell_start(shell.state, engine_binding(), platform, seed);
    for (const menu_entry& entry : menu_table)
        if (entry.id) menu_changed(nullptr, entry.id);

    gtk_widget_show_all(shell.map_window);
    gtk_widget_show_all(shell.terrain_window);
    if (!request.world.empty()) shell_open_world(shell.state, request.world);
    schedule_frames();
    gtk_main();

    shell_finish(shell.state);
    if (shell.map_surface) cairo_surface_destroy(shell.map_surface);
    if (shell.terrain_surface) cairo_surface_destroy(shell.terrain_surface);
    return 0;
}
