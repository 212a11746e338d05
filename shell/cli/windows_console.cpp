// The command line's wide words converted once, and the console set up.
#include "shell/cli/windows_console.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>
#include <shellapi.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/common/windows_text.h"

// Rebuilds the arguments from the system's wide command line and prepares the output streams. If
// the split fails, argc and argv stay as they were.
void windows_console_start(int& argc, char**& argv) {
    static std::vector<std::string> words;
    static std::vector<char*> pointers;
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i) words.push_back(utf8_text(wide[i]));
        LocalFree(wide);
        // Pointers are taken only once words has stopped growing, since growth moves the strings
        // and would leave earlier pointers dangling.
        for (std::string& word : words) pointers.push_back(word.data());
        pointers.push_back(nullptr);
        argc = count;
        argv = pointers.data();
    }
    std::fflush(stdout);
    std::fflush(stderr);
    _setmode(_fileno(stdout), _O_BINARY);
    _setmode(_fileno(stderr), _O_BINARY);
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE console = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    // GetConsoleMode fails when stderr is redirected to a file or pipe, and the mode is then left
    // alone.
    if (GetConsoleMode(console, &mode)) SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}
