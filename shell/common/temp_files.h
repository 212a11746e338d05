// The temporary files that exist at this moment, each written beside the file
// it will replace, noted so that a program ended by a signal can remove them
// from its handler: the table is fixed, noting and forgetting never allocate,
// and reading it takes only lock-free atomic loads. A temporary folder (a
// dump being made) is noted the same way, and removed with what it holds.
#pragma once

#include <atomic>
#include <cstddef>

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <csignal>
#define TARVOLEN_HOLD_SIGNALS 1
#endif

inline constexpr std::size_t temp_file_slots = 32;
inline constexpr std::size_t temp_file_name_max = 4096;  // bytes of a name, its 0 included

// Notes the temporary file `name`; returns the slot to forget it by, or -1
// when the table is full or the name too long (the file is then simply not
// removed by a signal).
int temp_file_note(const char* name) noexcept;

// Notes the temporary folder `name`, as temp_file_note does a file.
int temp_folder_note(const char* name) noexcept;

// Forgets slot (-1 is none).
void temp_file_forget(int slot) noexcept;

// While one lives, the signals that end a program and remove its temporary
// files (SIGINT, SIGTERM, SIGHUP) are held off on this thread: make and note a
// temporary file under one, so a handler never finds a file that exists but
// is not noted yet. A held signal is handled when the guard ends. (Windows
// runs its console handler on a thread of its own: nothing to hold there.)
struct temp_file_guard {
    temp_file_guard() noexcept;
    ~temp_file_guard();
    temp_file_guard(const temp_file_guard&) = delete;
    temp_file_guard& operator=(const temp_file_guard&) = delete;

#if TARVOLEN_HOLD_SIGNALS
private:
    sigset_t held;  // the thread's signal mask before the guard
#endif
};

// Calls remove_file(name) for every file noted now, then remove_folder(name)
// for every folder (so the files being written in a folder go first). Safe in
// a signal handler when the two are: it reads the table through atomic loads
// alone.
void temp_files_each(void (*remove_file)(const char* name), void (*remove_folder)(const char* name)) noexcept;
