// The runner's start on Windows: its arguments as UTF-8 and its output as on
// Linux, whatever the system's code page and console.
#pragma once

// Replaces argc and argv by the command line's words in UTF-8 (they live
// until the program ends); sets stdout and stderr to binary ("\n" line ends,
// the same bytes as on Linux) and the console to UTF-8 with its terminal
// sequences on (the progress bar's line erase).
void windows_console_start(int& argc, char**& argv);
