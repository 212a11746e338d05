// The Windows desktop program: the map window with the menu bar and the
// terrain window, the message loop that runs frames as fast as they go and
// paints at the display's pace, the 8-bit buffers shown as device-independent
// bitmaps through the landscape palette, input, the common file dialogs and
// message boxes. Text is UTF-8 inside and UTF-16 at every Windows call.
#include <windows.h>
#include <commdlg.h>
#include <shellapi.h>
#include <windowsx.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "interface/frame.h"
#include "interface/palette.h"
#include "shell/common/command_line.h"
#include "shell/common/engine_binding.h"
#include "shell/common/file_commands.h"
#include "shell/common/menu_table.h"
#include "shell/common/settings_file.h"
#include "shell/common/shell_commands.h"
#include "shell/common/windows_text.h"
#include "shell/win32/population_window.h"
#include "shell/win32/resources.h"

namespace {

constexpr const wchar_t* class_name = L"Tarvolen";
constexpr UINT_PTR frame_timer = 1;
constexpr UINT display_interval_ms = 16;     // one display frame, near enough
constexpr LONGLONG lively_ms = 500;          // after an input, the still world is redrawn at the display's pace
constexpr DWORD file_name_chars = 32768;     // the longest path the wide calls take

// A bitmap information header and its 256 colours, as one block.
struct palette_bitmap_info {
    BITMAPINFOHEADER header;
    RGBQUAD colours[256];
};

struct win32_shell {
    shell_state state;
    HINSTANCE instance = nullptr;
    HWND map_window = nullptr;
    HWND terrain_window = nullptr;
    HMENU menu_bar = nullptr;
    HMENU popups[menu_popup_count] = {};
    palette_bitmap_info map_info{};
    palette_bitmap_info terrain_info{};
    UINT timer_interval = 0;  // the frame timer's period in ms; 0 while it is off
    int modal_depth = 0;      // menus and dialogs open, each running its own message loop
    LONGLONG last_input = 0;  // counter value of the last key, press or command
    LARGE_INTEGER counter_rate{};
    LARGE_INTEGER start_count{};
    LONGLONG last_paint = 0;  // counter value of the last drawing of the windows
    std::uint64_t frames = 0; // frames run, for the closing line
    HACCEL accelerators = nullptr;
    std::string settings_path;  // the settings file under %APPDATA%; empty without one
    std::uint32_t kept_zoom = 0;  // the zoom the file holds
};

win32_shell shell;

// --- Events on stdout --------------------------------------------------------

// One line per event the program handles (window origins at start, menu
// commands, dialog answers, messages, the frame count at the end). A program
// started from a console or a script can follow it; without a console the
// lines go nowhere.
[[gnu::format(printf, 1, 2)]] void report(const char* format, ...) {
    std::va_list values;
    va_start(values, format);
    std::fputs("tarvolen: ", stdout);
    std::vprintf(format, values);
    std::fputc('\n', stdout);
    std::fflush(stdout);
    va_end(values);
}

// --- Time -------------------------------------------------------------------

LONGLONG counter_now() {
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    return now.QuadPart;
}

std::uint32_t clock_ms(void*) {
    const LONGLONG elapsed = counter_now() - shell.start_count.QuadPart;
    return static_cast<std::uint32_t>(elapsed * 1000 / shell.counter_rate.QuadPart);
}

// --- Painting ---------------------------------------------------------------

void fill_bitmap_info(palette_bitmap_info& info, int width, const std::uint16_t* palette) {
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    info.header.biWidth = width;
    info.header.biHeight = -width;  // rows run top to bottom
    info.header.biPlanes = 1;
    info.header.biBitCount = 8;
    info.header.biCompression = BI_RGB;
    info.header.biClrUsed = 256;
    for (int i = 0; i < 256; ++i) {
        info.colours[i].rgbRed = static_cast<BYTE>(palette[3 * i] >> 8);
        info.colours[i].rgbGreen = static_cast<BYTE>(palette[3 * i + 1] >> 8);
        info.colours[i].rgbBlue = static_cast<BYTE>(palette[3 * i + 2] >> 8);
        info.colours[i].rgbReserved = 0;
    }
}

// Copies the window's buffer into its client area: 1:1, or each pixel a
// square of zoom × zoom screen pixels.
void transfer_buffer(HWND window, HDC dc) {
    std::uint8_t* base = shell.state.screen_base;
    if (!base) return;
    const bool terrain = window == shell.terrain_window;
    if (!terrain && !shell.state.map_shown) return;
    const palette_bitmap_info& info = terrain ? shell.terrain_info : shell.map_info;
    const int width = terrain ? static_cast<int>(terrain_width) : static_cast<int>(map_width);
    const std::uint8_t* pixels = terrain ? base : base + map_buffer_at;
    const auto* bitmap = reinterpret_cast<const BITMAPINFO*>(&info);
    const int zoom = static_cast<int>(shell.state.zoom);
    if (zoom == 1) {
        SetDIBitsToDevice(dc, 0, 0, width, width, 0, 0, 0, width, pixels, bitmap, DIB_RGB_COLORS);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);  // whole pixels repeated, no blending
        StretchDIBits(dc, 0, 0, width * zoom, width * zoom, 0, 0, width, width, pixels, bitmap, DIB_RGB_COLORS,
                      SRCCOPY);
    }
}

// A window uncovered or shown: its picture as it stands.
void paint_window(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    transfer_buffer(window, dc);
    EndPaint(window, &paint);
}

// The new frame into both windows at once, through their own device
// contexts: no invalidation and no paint message, each of which costs a
// round trip to the window system (under Wine about half the cost of the
// drawing itself). A hidden or minimised window is left out.
void draw_windows() {
    for (HWND window : {shell.terrain_window, shell.map_window}) {
        if (!IsWindowVisible(window) || IsIconic(window)) continue;
        if (HDC dc = GetDC(window)) {
            transfer_buffer(window, dc);
            ReleaseDC(window, dc);
        }
    }
    shell.last_paint = counter_now();
}

// --- The frame loop ------------------------------------------------------------

// The frame timer runs while the world stands still (paused, a dialog open)
// and while a menu or dialog runs its own message loop. A still world is
// redrawn at the display's pace while someone is at it (a key, a press, a
// command within the last half second, or the button held) and a few times
// a second otherwise, which keeps the marks pulsing at little cost; its
// frames then run on the main thread alone. While the world advances, the
// message loop runs frames itself, on every core.
UINT frame_interval() {
    const frame_pace pace = shell_frame_pace(shell.state);
    if (pace == frame_pace::none) return 0;
    if (pace == frame_pace::full) return shell.modal_depth > 0 ? display_interval_ms : 0;
    if (pace == frame_pace::display) return display_interval_ms;
    const bool lively = shell.state.button_window != slot_none ||
                        counter_now() - shell.last_input < shell.counter_rate.QuadPart * lively_ms / 1000;
    return lively ? display_interval_ms : still_frame_interval_ms;
}

void schedule_frames() {
    shell_pace_threads(shell.state, shell_frame_pace(shell.state));
    const UINT interval = frame_interval();
    if (interval == shell.timer_interval) return;
    if (interval == 0) KillTimer(shell.map_window, frame_timer);
    else SetTimer(shell.map_window, frame_timer, interval, nullptr);
    shell.timer_interval = interval;
}

void input_seen() {
    shell.last_input = counter_now();
    schedule_frames();
}

void run_frame() {
    shell_frame(shell.state);
    ++shell.frames;
}

// --- Platform services for the shell logic -------------------------------------

// The dialogs and message boxes run their own message loop: the frame timer
// keeps the windows drawn meanwhile (the dialog flag keeps the world still).
// They are owned by the map window, so its menus wait until they are closed.
struct modal_section {
    modal_section() {
        ++shell.modal_depth;
        schedule_frames();
    }
    ~modal_section() {
        --shell.modal_depth;
        schedule_frames();
    }
};

// A double-zero-terminated filter list: name, pattern, name, pattern, ...
std::wstring filter_list(const char* name, const wchar_t* pattern) {
    std::wstring list = wide_text(name);
    list.push_back(L'\0');
    list += pattern;
    list.push_back(L'\0');
    list.push_back(L'\0');
    return list;
}

// The open and save dialogs. The save dialog asks nothing itself before a
// file is replaced (the shell asks about the name it will write, once the
// suffix is on it); it starts with the name the shell offers, if any.
int run_file_dialog(bool save, std::string& path) {
    const char* kind = save ? "save" : "open";
    int result = dialog_failed;
    try {
        modal_section modal;
        std::wstring name(file_name_chars, L'\0');
        std::wstring title_buffer(MAX_PATH, L'\0');
        const std::wstring offered = wide_text(path);
        if (save && offered.size() < file_name_chars) offered.copy(name.data(), offered.size());
        const std::wstring filter =
            save ? filter_list(save_filter_name, L"*.TVL") : filter_list(open_filter_name, L"*.*");
        const std::wstring title = wide_text(save ? save_dialog_title : open_dialog_title);
        OPENFILENAMEW dialog{};
        dialog.lStructSize = sizeof dialog;
        dialog.hwndOwner = shell.map_window;
        dialog.lpstrFilter = filter.c_str();
        dialog.nFilterIndex = 1;
        dialog.lpstrFile = name.data();
        dialog.nMaxFile = file_name_chars;
        dialog.lpstrFileTitle = title_buffer.data();
        dialog.nMaxFileTitle = MAX_PATH;
        dialog.lpstrTitle = title.c_str();
        dialog.Flags = save ? OFN_HIDEREADONLY | OFN_PATHMUSTEXIST : OFN_PATHMUSTEXIST | OFN_FILEMUSTEXIST;
        const BOOL chosen = save ? GetSaveFileNameW(&dialog) : GetOpenFileNameW(&dialog);
        if (chosen) {
            path = utf8_text(name.c_str());
            result = dialog_chosen;
        } else {
            result = CommDlgExtendedError() == 0 ? dialog_cancelled : dialog_failed;
        }
    } catch (...) {
        result = dialog_failed;  // no memory for the names
    }
    if (result == dialog_chosen) report("%s dialog: chosen %s", kind, path.c_str());
    else report("%s dialog: %s", kind, result == dialog_cancelled ? "cancelled" : "failed");
    return result;
}

int open_dialog(void*, std::string& path) { return run_file_dialog(false, path); }
int save_dialog(void*, std::string& path) { return run_file_dialog(true, path); }

// A message box: the main line, and the secondary text after an empty line.
int run_message_box(const char* caption, const char* text, const char* detail, UINT style) {
    try {
        modal_section modal;
        std::string body = text;
        if (detail && *detail) body = body + "\n\n" + detail;
        return MessageBoxW(shell.map_window, wide_text(body).c_str(), wide_text(caption).c_str(), style);
    } catch (...) {
        return 0;
    }
}

void message(void*, const char* text, const char* detail) {
    report("message: %s", text);
    run_message_box(file_error_caption, text, detail, MB_OK | MB_ICONERROR);
}

void warning(void*, const char* text, const char* detail) {
    report("warning: %s", text);
    run_message_box(warning_caption, text, detail, MB_OK | MB_ICONWARNING);
}

// Yes saves (the default), No discards, Cancel (or Escape) keeps the world.
unsaved_answer ask_unsaved(void*, const char* question, const char* detail) {
    report("question: %s", question);
    const int answer = run_message_box("Tarvolen", question, detail, MB_YESNOCANCEL | MB_ICONWARNING | MB_DEFBUTTON1);
    const unsaved_answer result =
        answer == IDYES ? unsaved_answer::save : answer == IDNO ? unsaved_answer::discard : unsaved_answer::cancel;
    report("answer: %s", result == unsaved_answer::save ? "save" : result == unsaved_answer::discard ? "discard" : "cancel");
    return result;
}

// Replacing is the button that must be chosen: No is the default.
bool confirm(void*, const char* question, const char* detail) {
    report("question: %s", question);
    const bool yes = run_message_box(replace_dialog_title, question, detail,
                                     MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2) == IDYES;
    report("answer: %s", yes ? "replace" : "keep");
    return yes;
}

// An item's text as the menu shows it: the label, and its accelerator
// after a tab.
std::wstring menu_text(std::uint16_t id, const char* label) {
    std::wstring text = wide_text(label);
    for (const menu_accelerator& a : menu_accelerators)
        if (a.id == id) {
            text += L"\tCtrl+";
            text += static_cast<wchar_t>(a.letter);
        }
    return text;
}

// Brings one menu item in line with the shell's item state.
void menu_changed(void*, std::uint16_t id) {
    const int i = menu_index(id);
    if (i < 0) return;
    const menu_item_state& item = shell.state.items[i];
    std::wstring label;
    try {
        label = menu_text(id, item.label);
    } catch (...) {
        return;
    }
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING | MIIM_STATE;
    info.dwTypeData = label.data();
    info.fState = (item.enabled ? MFS_ENABLED : MFS_GRAYED) | (item.checked ? MFS_CHECKED : MFS_UNCHECKED);
    SetMenuItemInfoW(shell.popups[menu_table[i].popup], id, FALSE, &info);
    DrawMenuBar(shell.map_window);
    report("item %u \"%s\" %s %s", static_cast<unsigned>(id), item.label, item.checked ? "checked" : "unchecked",
           item.enabled ? "enabled" : "greyed");
}

void terrain_visible(void*, bool shown) {
    ShowWindow(shell.terrain_window, shown ? SW_SHOW : SW_HIDE);
    UpdateWindow(shell.terrain_window);
}

void quit(void*) { PostQuitMessage(0); }

constexpr DWORD window_style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX;

// Gives the window a client area of width × height pixels (its frame where
// it is): the frame and a menu bar that wraps take what they take.
void size_client(HWND window, int width, int height) {
    RECT frame{0, 0, width, height};
    AdjustWindowRectEx(&frame, window_style, GetMenu(window) != nullptr, 0);
    SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    RECT client;
    GetClientRect(window, &client);
    const int short_by = height - (client.bottom - client.top);
    const int narrow_by = width - (client.right - client.left);
    if (short_by != 0 || narrow_by != 0)
        SetWindowPos(window, nullptr, 0, 0, frame.right - frame.left + narrow_by, frame.bottom - frame.top + short_by,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// "X,Y WxH": where the client area lies on the screen and its size.
std::string client_place(HWND window) {
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    RECT client;
    GetClientRect(window, &client);
    char text[64];
    std::snprintf(text, sizeof text, "%ld,%ld %ldx%ld", origin.x, origin.y, client.right, client.bottom);
    return text;
}

void population_visible(void*, bool shown) {
    population_window_show(shown);
    if (shown) report("population shown %s", client_place(population_window_handle()).c_str());
    else report("population hidden");
}

// The map window's client: the picture at the zoom, or none while it is
// hidden (the window keeps its caption and menu bar).
void size_map_window() {
    const int side = static_cast<int>(map_width * shell.state.zoom);
    size_client(shell.map_window, side, shell.state.map_shown ? side : 0);
}

void map_visible(void*, bool shown) {
    size_map_window();
    InvalidateRect(shell.map_window, nullptr, FALSE);
    report("map %s %s", shown ? "shown" : "hidden", client_place(shell.map_window).c_str());
}

// The zoom changed: both windows take their new size, the terrain window
// stands right of the map again, and the zoom is kept for the next run.
void zoom_changed(void*, std::uint32_t zoom) {
    size_map_window();
    const int side = static_cast<int>(terrain_width * zoom);
    size_client(shell.terrain_window, side, side);
    // Both tops at 331, or higher where the terrain window would reach
    // below the work area (never above its top).
    RECT work{0, 0, 0, 0};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    RECT frame;
    GetWindowRect(shell.terrain_window, &frame);
    int top = 331;
    if (work.bottom > work.top && top + (frame.bottom - frame.top) > work.bottom)
        top = std::max(static_cast<int>(work.top), static_cast<int>(work.bottom - (frame.bottom - frame.top)));
    SetWindowPos(shell.map_window, nullptr, 10, top, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    SetWindowPos(shell.terrain_window, nullptr, 10 + static_cast<int>(map_width * zoom) + 20, top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (zoom != shell.kept_zoom && !shell.settings_path.empty() && settings_write_zoom(shell.settings_path, zoom))
        shell.kept_zoom = zoom;
    report("zoom %u map %s terrain %s", static_cast<unsigned>(zoom), client_place(shell.map_window).c_str(),
           client_place(shell.terrain_window).c_str());
}

const shell_platform platform{
    .context = nullptr, .open_dialog = open_dialog, .save_dialog = save_dialog, .message = message,
    .confirm = confirm, .menu_changed = menu_changed, .terrain_visible = terrain_visible, .quit = quit,
    .clock_ms = clock_ms, .population_visible = population_visible, .ask_unsaved = ask_unsaved, .warning = warning,
    .map_visible = map_visible, .zoom_changed = zoom_changed,
};

// --- Messages -----------------------------------------------------------------

std::uint8_t slot_of(HWND window) {
    if (window == shell.terrain_window) return slot_terrain;
    if (window == shell.map_window) return slot_map;
    return slot_none;
}

shell_key key_of(WPARAM key) {
    switch (key) {
        case VK_CONTROL: return shell_key::control;
        case VK_LEFT: return shell_key::left;
        case VK_RIGHT: return shell_key::right;
        case VK_UP: return shell_key::up;
        case VK_DOWN: return shell_key::down;
        default: return shell_key::other;
    }
}

// Positions as signed client coordinates: while the button is held the
// window keeps the mouse, and a pointer left or above it is negative.
void pointer_at(LPARAM position) {
    shell_pointer_scaled(shell.state, GET_X_LPARAM(position), GET_Y_LPARAM(position));
}

LRESULT CALLBACK window_proc(HWND window, UINT message_id, WPARAM wparam, LPARAM lparam) {
    switch (message_id) {
        case WM_PAINT: paint_window(window); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_TIMER:
            if (wparam != frame_timer) break;
            for (std::uint32_t n = shell_frames_due(shell.state); n > 0; --n) run_frame();
            draw_windows();
            schedule_frames();
            return 0;
        case WM_COMMAND: {
            const auto id = static_cast<std::uint16_t>(LOWORD(wparam));
            if (menu_index(id) < 0) return 0;
            report("command %u", static_cast<unsigned>(id));
            shell_command(shell.state, id);
            input_seen();
            return 0;
        }
        // While a menu is open its own loop runs: frames go on by the timer.
        case WM_ENTERMENULOOP:
            ++shell.modal_depth;
            input_seen();
            return 0;
        case WM_EXITMENULOOP:
            --shell.modal_depth;
            input_seen();
            return 0;
        case WM_KEYDOWN: {
            // Ctrl as the keyboard holds it now: it may have gone down while
            // another program had the focus.
            if (wparam != VK_CONTROL) shell_ctrl_held(shell.state, GetKeyState(VK_CONTROL) < 0);
            const std::int32_t code = shell_key_down(shell.state, slot_of(window), key_of(wparam));
            if (code) report("key %d window %u", static_cast<int>(code), static_cast<unsigned>(slot_of(window)));
            input_seen();
            return 0;
        }
        case WM_KEYUP: shell_key_up(shell.state, key_of(wparam)); return 0;
        // A Ctrl released while a dialog had the keyboard never comes here.
        case WM_KILLFOCUS: shell_key_up(shell.state, shell_key::control); return 0;
        case WM_MOUSEMOVE: pointer_at(lparam); return 0;
        case WM_LBUTTONDOWN:
            shell_ctrl_held(shell.state, (wparam & MK_CONTROL) != 0);
            pointer_at(lparam);
            shell_button_down(shell.state, slot_of(window));
            SetCapture(window);
            input_seen();
            report("press %d,%d window %u", GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam), static_cast<unsigned>(slot_of(window)));
            return 0;
        case WM_LBUTTONUP:
            shell_button_up(shell.state);
            ReleaseCapture();
            return 0;
        // A menu or dialog that takes the mouse while the button is held ends
        // the press, or the selected ape would go on turning by itself.
        case WM_CAPTURECHANGED: shell_button_up(shell.state); return 0;
        case WM_CLOSE:
            report("close window %u", static_cast<unsigned>(slot_of(window)));
            shell_close_window(shell.state, slot_of(window));
            schedule_frames();
            return 0;
        default: break;
    }
    return DefWindowProcW(window, message_id, wparam, lparam);
}

// --- Start-up -------------------------------------------------------------------

bool build_menus() {
    shell.menu_bar = CreateMenu();
    if (!shell.menu_bar) return false;
    for (std::size_t p = 0; p < menu_popup_count; ++p) {
        shell.popups[p] = CreatePopupMenu();
        if (!shell.popups[p]) return false;
        AppendMenuW(shell.menu_bar, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(shell.popups[p]),
                    wide_text(menu_popups[p]).c_str());
    }
    for (const menu_entry& entry : menu_table) {
        if (entry.kind == menu_kind::separator) AppendMenuW(shell.popups[entry.popup], MF_SEPARATOR, 0, nullptr);
        else AppendMenuW(shell.popups[entry.popup], MF_STRING, entry.id, menu_text(entry.id, entry.label).c_str());
    }
    // The accelerators every program shares: Ctrl with the letter.
    ACCEL keys[std::size(menu_accelerators)];
    for (std::size_t i = 0; i < std::size(menu_accelerators); ++i)
        keys[i] = {FCONTROL | FVIRTKEY, static_cast<WORD>(menu_accelerators[i].letter), menu_accelerators[i].id};
    shell.accelerators = CreateAcceleratorTableW(keys, static_cast<int>(std::size(keys)));
    return true;
}

// A window whose client area is size × size pixels, its frame at (x, y).
HWND make_window(const wchar_t* title, int x, int y, int size, HMENU menu) {
    RECT frame{0, 0, size, size};
    AdjustWindowRectEx(&frame, window_style, menu != nullptr, 0);
    HWND window = CreateWindowExW(0, class_name, title, window_style, x, y, frame.right - frame.left,
                                  frame.bottom - frame.top, nullptr, menu, shell.instance, nullptr);
    if (window) size_client(window, size, size);
    return window;
}

// The settings file: %APPDATA%\Tarvolen\settings.ini; none without APPDATA.
std::string settings_file() {
    const wchar_t* folder = _wgetenv(L"APPDATA");
    if (!folder || !*folder) return {};
    return utf8_text(std::wstring(folder) + L"\\Tarvolen\\settings.ini");
}

// The arguments as UTF-8 (the command line's wide words): --help, --version
// or a world to open.
start_request read_arguments() {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    if (!wide) return {};
    std::vector<std::string> words;
    for (int i = 0; i < count; ++i) words.push_back(utf8_text(wide[i]));
    LocalFree(wide);
    std::vector<const char*> argv;
    for (const std::string& word : words) argv.push_back(word.c_str());
    argv.push_back(nullptr);
    return parse_start_arguments(count, argv.data());
}

// --help and --version on a console: the program's stdout when it has one
// (started from a script), else the console it was started from.
void print_text(const char* text) {
    if (GetStdHandle(STD_OUTPUT_HANDLE) == nullptr && AttachConsole(ATTACH_PARENT_PROCESS)) {
        std::FILE* ignored = nullptr;
        freopen_s(&ignored, "CONOUT$", "w", stdout);
    }
    std::fputs(text, stdout);
    std::fflush(stdout);
}

}  // namespace

int main() {
    start_request request;
    try {
        request = read_arguments();
    } catch (...) {
        return 1;
    }
    switch (request.action) {
        case start_action::usage: print_text(desktop_usage()); return 0;
        case start_action::version: print_text(desktop_version()); return 0;
        case start_action::refuse: {
            const std::string text = "tarvolen: " + request.problem + "\n(tarvolen --help shows what it takes)";
            MessageBoxW(nullptr, wide_text(text).c_str(), L"Tarvolen", MB_OK | MB_ICONERROR);
            return 2;
        }
        case start_action::run: break;
    }

    shell.instance = GetModuleHandleW(nullptr);
    QueryPerformanceFrequency(&shell.counter_rate);
    QueryPerformanceCounter(&shell.start_count);
    const std::uint32_t seed = shell_start_seed();
    std::uint16_t palette[768];
    landscape_palette(palette);

    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = shell.instance;
    window_class.hIcon = LoadIconW(shell.instance, MAKEINTRESOURCEW(resource_icon));
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    window_class.lpszClassName = class_name;
    if (!RegisterClassW(&window_class)) {
        MessageBoxW(nullptr, L"Program requires Windows NT!", L"Tarvolen", MB_OK | MB_ICONERROR);
        return 0;
    }
    if (!build_menus()) return 1;
    shell.map_window = make_window(L"Tarvolen: Map", 10, 331, static_cast<int>(map_width), shell.menu_bar);
    shell.terrain_window = make_window(L"Tarvolen: Terrain", 10 + static_cast<int>(map_width) + 20, 331,
                                       static_cast<int>(terrain_width), nullptr);
    if (!shell.map_window || !shell.terrain_window) return 1;
    population_window_init(shell.instance, window_class.hIcon, [] { shell_close_population(shell.state); });
    fill_bitmap_info(shell.map_info, static_cast<int>(map_width), palette);
    fill_bitmap_info(shell.terrain_info, static_cast<int>(terrain_width), palette);

    try {
        shell.settings_path = settings_file();
    } catch (...) {
        shell.settings_path.clear();  // no memory for the path: the zoom is not kept
    }
    if (!shell.settings_path.empty()) shell.state.zoom = shell.kept_zoom = settings_read_zoom(shell.settings_path);
    shell_start(shell.state, engine_binding(), platform, seed);
    for (const menu_entry& entry : menu_table)
        if (entry.id) menu_changed(nullptr, entry.id);

    ShowWindow(shell.map_window, SW_SHOWDEFAULT);
    UpdateWindow(shell.map_window);
    ShowWindow(shell.terrain_window, SW_SHOWDEFAULT);
    UpdateWindow(shell.terrain_window);
    report("ready map %s terrain %s", client_place(shell.map_window).c_str(),
           client_place(shell.terrain_window).c_str());
    if (!request.world.empty()) shell_open_world(shell.state, request.world);
    schedule_frames();

    // The loop never waits while the world advances; otherwise it sleeps
    // until a message or the frame timer wakes it. While the world advances
    // it runs frames for one display frame, draws the latest into both
    // windows and looks at the queue once: every look costs a round trip to
    // the window system (and under Wine the push of the drawn pictures to
    // the display), which would take a good part of a frame's time if made
    // after every frame; input then waits at most one display frame.
    const LONGLONG display_interval = shell.counter_rate.QuadPart * display_interval_ms / 1000;
    const LONGLONG started = counter_now();
    MSG msg;
    bool running = true;
    while (running) {
        const bool advancing = shell_frame_pace(shell.state) == frame_pace::full;
        if (advancing && counter_now() - shell.last_paint >= display_interval) draw_windows();
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                running = false;
                break;
            }
            // Ctrl with a letter in either window chooses its menu command.
            if (shell.accelerators && (msg.hwnd == shell.map_window || msg.hwnd == shell.terrain_window) &&
                TranslateAcceleratorW(shell.map_window, shell.accelerators, &msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (!running) break;
        if (shell_frame_pace(shell.state) != frame_pace::full) {
            WaitMessage();
            continue;
        }
        const LONGLONG next_look = shell.last_paint + display_interval;
        do run_frame();
        while (counter_now() < next_look && shell_frame_pace(shell.state) == frame_pace::full);
    }
    const LONGLONG ms = (counter_now() - started) * 1000 / shell.counter_rate.QuadPart;
    shell_finish(shell.state);
    KillTimer(shell.map_window, frame_timer);
    if (HWND population = population_window_handle()) DestroyWindow(population);
    DestroyWindow(shell.terrain_window);
    DestroyWindow(shell.map_window);
    report("done frames %llu ms %lld", static_cast<unsigned long long>(shell.frames), static_cast<long long>(ms));
    return 0;
}
