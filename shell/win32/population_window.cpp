// The population window: the statistics rows of the world on show, laid out
// as the runner's chart and drawn with GDI into a picture in memory, which is
// then copied to the window in one piece (no flicker while it is redrawn).
#include "shell/win32/population_window.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "shell/chart/chart_gdi.h"
#include "shell/common/engine_binding.h"

namespace {

constexpr const wchar_t* class_name = L"TarvolenPopulation";
constexpr UINT_PTR redraw_timer = 1;
constexpr UINT redraw_interval_ms = 250;  // four times a second
constexpr int start_width = 720, start_height = 480;  // the client area at first

HWND window = nullptr;
void (*close_request)() = nullptr;
// The rows in order, oldest first, as the chart takes them, and its layout;
// room for the whole history is made once, so a redraw allocates little.
std::vector<stats_row> rows;
chart_layout layout;
// What the picture on show was drawn from: a redraw with the same rows at
// the same size would draw the same picture, and is left out.
struct drawn_from {
    std::uint32_t count;
    std::uint64_t first_cycle, last_cycle;
    std::uint32_t first_beings, last_beings;
    int width, height;
    bool operator==(const drawn_from&) const = default;
};
drawn_from drawn{};

drawn_from now_showing(int width, int height) {
    const stats_history& history = population_history();
    if (history.count == 0) return {0, 0, 0, 0, 0, width, height};
    const stats_row& first = stats_history_at(history, 0);
    const stats_row& last = stats_history_at(history, history.count - 1);
    return {history.count, first.cycle, last.cycle, first.beings, last.beings, width, height};
}

void paint(HWND hwnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT client;
    GetClientRect(hwnd, &client);
    const int width = client.right, height = client.bottom;
    const stats_history& history = population_history();
    HDC picture = width > 0 && height > 0 ? CreateCompatibleDC(dc) : nullptr;
    HBITMAP bitmap = picture ? CreateCompatibleBitmap(dc, width, height) : nullptr;
    if (bitmap) {
        HGDIOBJ old = SelectObject(picture, bitmap);
        FillRect(picture, &client, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        try {
            rows.clear();
            for (std::uint32_t i = 0; i < history.count; ++i) rows.push_back(stats_history_at(history, i));
            if (!rows.empty()) chart_gdi_chart(picture, layout, width, height, rows, chart_window_title);
        } catch (...) {
            // no memory for the layout: the window stays white until the next redraw
        }
        BitBlt(dc, 0, 0, width, height, picture, 0, 0, SRCCOPY);
        SelectObject(picture, old);
        DeleteObject(bitmap);
    }
    if (picture) DeleteDC(picture);
    drawn = now_showing(width, height);
    EndPaint(hwnd, &ps);
}

LRESULT CALLBACK window_proc(HWND hwnd, UINT message_id, WPARAM wparam, LPARAM lparam) {
    switch (message_id) {
        case WM_PAINT: paint(hwnd); return 0;
        case WM_ERASEBKGND: return 1;
        case WM_SIZE: InvalidateRect(hwnd, nullptr, FALSE); return 0;
        case WM_TIMER: {
            if (wparam != redraw_timer) break;
            RECT client;
            GetClientRect(hwnd, &client);
            if (!(now_showing(client.right, client.bottom) == drawn)) InvalidateRect(hwnd, nullptr, FALSE);
            return 0;
        }
        case WM_CLOSE:
            if (close_request) close_request();
            return 0;  // hidden through the shell, never destroyed
        default: break;
    }
    return DefWindowProcW(hwnd, message_id, wparam, lparam);
}

}  // namespace

bool population_window_init(HINSTANCE instance, HICON icon, void (*on_close)()) {
    close_request = on_close;
    try {
        rows.reserve(stats_history_rows);
    } catch (...) {
        return false;
    }
    WNDCLASSW window_class{};
    window_class.style = CS_HREDRAW | CS_VREDRAW;
    window_class.lpfnWndProc = window_proc;
    window_class.hInstance = instance;
    window_class.hIcon = icon;
    window_class.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    window_class.lpszClassName = class_name;
    if (!RegisterClassW(&window_class)) return false;
    constexpr DWORD style = WS_OVERLAPPEDWINDOW;
    RECT frame{0, 0, start_width, start_height};
    AdjustWindowRectEx(&frame, style, FALSE, 0);
    // Right of the terrain window, as far as the screen's work area allows.
    const int width = frame.right - frame.left, height = frame.bottom - frame.top;
    int x = 808, y = 331;
    RECT work{};
    if (SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0)) {
        if (x + width > work.right) x = std::max<int>(work.left, work.right - width);
        if (y + height > work.bottom) y = std::max<int>(work.top, work.bottom - height);
    }
    window = CreateWindowExW(0, class_name, L"Tarvolen: Population", style, x, y, width, height, nullptr, nullptr,
                             instance, nullptr);
    return window != nullptr;
}

void population_window_show(bool shown) {
    if (!window) return;
    if (shown) {
        drawn = {};
        ShowWindow(window, SW_SHOWNORMAL);
        SetForegroundWindow(window);
        UpdateWindow(window);
        SetTimer(window, redraw_timer, redraw_interval_ms, nullptr);
    } else {
        KillTimer(window, redraw_timer);
        ShowWindow(window, SW_HIDE);
    }
}

HWND population_window_handle() { return window; }
