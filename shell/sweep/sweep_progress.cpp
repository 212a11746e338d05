// The progress bar over runs.
#include "shell/sweep/sweep_progress.h"

#include <cstdio>
#include <string>

void progress_begin(sweep_progress& bar, std::size_t runs, std::uint64_t cycles, bool shown) {
    bar = {};
    bar.shown = shown;
    bar.runs = runs;
    bar.cycles = cycles;
    bar.started = std::chrono::steady_clock::now();
}

void progress_run_ended(sweep_progress& bar, std::uint64_t cycles, bool failed) {
    ++bar.ended;
    bar.cycles_ended += cycles;
    if (failed) ++bar.failed;
}

std::string progress_time_text(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

void progress_draw(sweep_progress& bar) {
    if (!bar.shown) return;
    constexpr int width = 30;
    const int filled = bar.runs ? static_cast<int>(bar.ended * width / bar.runs) : width;
    std::string line = "[" + std::string(filled, '#') + std::string(width - filled, '.') + "] " +
                       std::to_string(bar.ended) + "/" + std::to_string(bar.runs) + " runs";
    if (bar.failed) line += ", " + std::to_string(bar.failed) + " failed";
    const double elapsed = std::chrono::duration<double>(std::chrono::steady_clock::now() - bar.started).count();
    if (bar.cycles_ended > 0 && bar.ended < bar.runs)
        line += ", " + progress_time_text(elapsed * (bar.cycles - bar.cycles_ended) / bar.cycles_ended) + " left";
    else if (bar.ended < bar.runs)
        line += ", " + progress_time_text(elapsed) + " so far";
    std::fprintf(stderr, "\r%s\033[K", line.c_str());
    std::fflush(stderr);
    bar.drawn = true;
}

void progress_clear(sweep_progress& bar) {
    if (!bar.drawn) return;
    std::fprintf(stderr, "\r\033[K");
    bar.drawn = false;
}

void progress_end(sweep_progress& bar) {
    if (!bar.shown) return;
    progress_draw(bar);
    std::fprintf(stderr, "\n");
    bar.drawn = false;
}
