// The population window, "Tarvolen: Population": a live chart of the
// world's statistics (population, births and deaths per day, mean energy)
// over the island's days, redrawn a few times a second while it is shown.
#pragma once

// Makes the window (hidden); closing it calls on_close, which is to hide it
// through the shell so that its menu item follows.
void population_window_init(void (*on_close)());

void population_window_show(bool shown);
