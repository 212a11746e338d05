// Interrupts of a run. The handler itself is the same everywhere; installing
// it and removing a file or folder from it are the platform's: sigaction,
// unlink and the folder's own entries on POSIX systems, std::signal,
// DeleteFileW and FindFirstFileW on Windows.
#include "shell/cli/interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "shell/common/temp_files.h"

#if defined(_WIN32)
#include <io.h>
#include <windows.h>
#else
#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>
#endif

namespace {

std::atomic<int> first_signal{0};
static_assert(std::atomic<int>::is_always_lock_free, "written from a signal handler");

#if defined(SIGHUP)
constexpr int watched[] = {SIGINT, SIGTERM, SIGHUP};
#else
constexpr int watched[] = {SIGINT, SIGTERM};
#endif

// The signals the program found ignored when it started (a run under nohup,
// a script's job in the background): they stay ignored.
bool ignored[std::size(watched)];
#if !defined(_WIN32)
bool pipe_ignored = false;  // SIGPIPE, which the run itself ignores
#endif

void remove_file(const char* name) noexcept;
void remove_folder(const char* name) noexcept;
bool ignored_at_start(int signal) noexcept;
void install(int signal, void (*handler)(int)) noexcept;
void restore(int signal) noexcept;
void tell(const char* text) noexcept;
[[noreturn]] void end_now(int status) noexcept;

// Whether this handler runs on the thread that watches; if not, the signal
// has been sent on to that thread, which handles it once any temporary file
// it is making is noted (shell/common/temp_files.h).
bool handled_elsewhere(int signal) noexcept;

extern "C" void on_interrupt(int signal) {
    if (handled_elsewhere(signal)) return;
    int none = 0;
    if (first_signal.compare_exchange_strong(none, signal)) {
#if defined(_WIN32)
        install(signal, on_interrupt);  // std::signal leaves the default handler behind it
#endif
        return;
    }
    // The second ends the program with its own status; the outputs complete
    // by now stay, the others keep their old contents.
    tell("tarvolen-cli: ended by ");
    tell(interrupt_name(signal));
    tell(" during the run; outputs not yet complete were not written\n");
    temp_files_each(remove_file, remove_folder);
    end_now(interrupt_status(signal));
}

#if defined(_WIN32)

// The names are UTF-8: converted on the stack, as nothing may be allocated here.
bool wide_name(const char* name, wchar_t (&wide)[temp_file_name_max]) noexcept {
    return MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(temp_file_name_max)) > 0;
}

void remove_file(const char* name) noexcept {
    wchar_t wide[temp_file_name_max];
    if (wide_name(name, wide)) DeleteFileW(wide);
}

// A dump's folder holds files and one folder of files: two levels.
void remove_tree(const wchar_t* folder, int depth) noexcept {
    wchar_t pattern[temp_file_name_max];
    const std::size_t length = wcslen(folder);
    if (length + 3 > temp_file_name_max) return;
    wcscpy(pattern, folder);
    wcscpy(pattern + length, L"\\*");
    WIN32_FIND_DATAW found;
    const HANDLE search = FindFirstFileW(pattern, &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            if (wcscmp(found.cFileName, L".") == 0 || wcscmp(found.cFileName, L"..") == 0) continue;
            wchar_t entry[temp_file_name_max];
            if (length + 2 + wcslen(found.cFileName) > temp_file_name_max) continue;
            wcscpy(entry, folder);
            entry[length] = L'\\';
            wcscpy(entry + length + 1, found.cFileName);
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) DeleteFileW(entry);
            else if (depth > 0) remove_tree(entry, depth - 1);
        } while (FindNextFileW(search, &found));
        FindClose(search);
    }
    RemoveDirectoryW(folder);
}

void remove_folder(const char* name) noexcept {
    wchar_t wide[temp_file_name_max];
    if (wide_name(name, wide)) remove_tree(wide, 1);
}

// The console's handler runs on a thread of its own, which handles it here.
bool handled_elsewhere(int) noexcept { return false; }

bool ignored_at_start(int signal) noexcept {
    const auto before = std::signal(signal, SIG_IGN);
    std::signal(signal, before);
    return before == SIG_IGN;
}

void install(int signal, void (*handler)(int)) noexcept { std::signal(signal, handler); }

void restore(int signal) noexcept { std::signal(signal, SIG_DFL); }

void tell(const char* text) noexcept { (void)_write(2, text, static_cast<unsigned>(std::strlen(text))); }

void end_now(int status) noexcept { std::_Exit(status); }

#else

void remove_file(const char* name) noexcept { ::unlink(name); }

// Empties and removes a folder the run made, two levels deep at most (a dump
// and its brains), with system calls alone. Entries are read again from the
// start until none is left, as removing them while reading may skip some.
void remove_tree(int at, const char* name, int depth) noexcept {
    const int folder = ::openat(at, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder >= 0) {
        alignas(dirent64) char entries[4096];
        for (int pass = 0; pass < 64; ++pass) {
            bool more = false;
            ::lseek(folder, 0, SEEK_SET);
            for (ssize_t got; (got = ::getdents64(folder, entries, sizeof entries)) > 0;) {
                for (ssize_t offset = 0; offset < got;) {
                    const auto* entry = reinterpret_cast<const dirent64*>(entries + offset);
                    offset += entry->d_reclen;
                    if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0) continue;
                    more = true;
                    if (::unlinkat(folder, entry->d_name, 0) != 0 && depth > 0)
                        remove_tree(folder, entry->d_name, depth - 1);
                }
            }
            if (!more) break;
        }
        ::close(folder);
    }
    ::unlinkat(at, name, AT_REMOVEDIR);
}

void remove_folder(const char* name) noexcept { remove_tree(AT_FDCWD, name, 1); }

// The thread that installed the handlers: the one that makes the run's
// files. A signal sent to the process may reach any thread, a worker of the
// pool among them.
pthread_t watcher;

bool handled_elsewhere(int signal) noexcept {
    if (pthread_equal(pthread_self(), watcher)) return false;
    pthread_kill(watcher, signal);
    return true;
}

bool ignored_at_start(int signal) noexcept {
    struct sigaction before {};
    return sigaction(signal, nullptr, &before) == 0 && before.sa_handler == SIG_IGN;
}

// Interrupted system calls go on (SA_RESTART): a file being written when the
// first interrupt comes is written whole.
void install(int signal, void (*handler)(int)) noexcept {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal, &action, nullptr);
}

void restore(int signal) noexcept { install(signal, SIG_DFL); }

void tell(const char* text) noexcept { (void)!::write(STDERR_FILENO, text, std::strlen(text)); }

void end_now(int status) noexcept { ::_exit(status); }

#endif

}  // namespace

void interrupt_watch() noexcept {
    first_signal.store(0);
#if !defined(_WIN32)
    watcher = pthread_self();
    // A message or an output into a pipe whose reader has gone fails with
    // EPIPE instead of ending the run: the run goes on, and an output that
    // could not be written says so.
    pipe_ignored = ignored_at_start(SIGPIPE);
    install(SIGPIPE, SIG_IGN);
#endif
    for (std::size_t i = 0; i < std::size(watched); ++i) {
        ignored[i] = ignored_at_start(watched[i]);
        if (!ignored[i]) install(watched[i], on_interrupt);
    }
}

void interrupt_unwatch() noexcept {
    for (std::size_t i = 0; i < std::size(watched); ++i)
        if (!ignored[i]) restore(watched[i]);
#if !defined(_WIN32)
    if (!pipe_ignored) restore(SIGPIPE);
#endif
}

int interrupt_signal() noexcept { return first_signal.load(); }

const char* interrupt_name(int signal) noexcept {
    switch (signal) {
        case SIGINT: return "SIGINT";
        case SIGTERM: return "SIGTERM";
#if defined(SIGHUP)
        case SIGHUP: return "SIGHUP";
#endif
        default: return "a signal";
    }
}
