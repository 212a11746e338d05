// The progress bar of a long run on a terminal.
#include "shell/cli/progress_bar.h"

#include <unistd.h>

#include <cinttypes>
#include <cstdio>

namespace {

constexpr auto delay_before_showing = std::chrono::seconds(1);
constexpr auto redraw_interval = std::chrono::milliseconds(200);
constexpr int bar_width = 30;

void draw(progress_bar& bar, std::uint64_t done, std::chrono::steady_clock::time_point now) {
    const double seconds = std::chrono::duration<double>(now - bar.started).count();
    std::fprintf(stderr, "\r%s\033[K", progress_text(bar, done, seconds).c_str());
    std::fflush(stderr);
    bar.shown = true;
    bar.drawn = now;
}

}  // namespace

std::string progress_text(const progress_bar& bar, std::uint64_t done, double seconds) {
    const double rate = seconds > 0 ? static_cast<double>(done - bar.first) / seconds : 0.0;
    const int filled = bar.total ? static_cast<int>(done * bar_width / bar.total) : bar_width;
    const int percent = bar.total ? static_cast<int>(done * 100 / bar.total) : 100;
    char cells[bar_width + 1];
    for (int i = 0; i < bar_width; ++i) cells[i] = i < filled ? '#' : '.';
    cells[bar_width] = 0;
    char text[160];
    std::snprintf(text, sizeof text, "[%s] %3d%% %" PRIu64 "/%" PRIu64 " %s, %.0f %s/s", cells, percent, done,
                  bar.total, bar.unit, rate, bar.unit);
    return text;
}

void progress_start(progress_bar& bar, std::uint64_t total, const char* unit) {
    bar = progress_bar{};
    bar.total = total;
    bar.unit = unit;
    bar.terminal = ::isatty(STDERR_FILENO) == 1;
    bar.started = std::chrono::steady_clock::now();
    bar.drawn = bar.started;
}

void progress_update(progress_bar& bar, std::uint64_t done) {
    if (!bar.terminal) return;
    const auto now = std::chrono::steady_clock::now();
    // Both limits must have passed: nothing is drawn at 0.9 s, and after a draw at 1.0 s the next
    // comes at 1.2 s or later.
    if (now - bar.started < delay_before_showing || now - bar.drawn < redraw_interval) return;
    draw(bar, done, now);
}

void progress_clear(progress_bar& bar) {
    if (!bar.shown) return;
    std::fputs("\r\033[K", stderr);
    bar.shown = false;
    bar.drawn = bar.started;  // due for a redraw at once
}

void progress_finish(progress_bar& bar, std::uint64_t done) {
    if (!bar.shown) return;
    // Drawn regardless of the interval, so the line left on the terminal has the final count.
    draw(bar, done, std::chrono::steady_clock::now());
    std::fputc('\n', stderr);
}
