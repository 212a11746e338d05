// The population window, "Tarvolen: Population": a live chart of the
// world's statistics (population, births and deaths per day, mean energy)
// over the island's days, laid out as the runner's chart and drawn with GDI,
// redrawn a few times a second while it is shown and the rows have changed.
#pragma once

#include <windows.h>

// Makes the window (hidden); closing it calls on_close, which is to hide it
// through the shell so that its menu item follows. False when no window
// could be made.
bool population_window_init(HINSTANCE instance, HICON icon, void (*on_close)());

void population_window_show(bool shown);

// The window, for its place on the screen; none before init.
[[nodiscard]] HWND population_window_handle();
