// Interrupts of a run. The handler itself is the same everywhere; installing
// it and removing a file from it are the platform's: sigaction and unlink on
// POSIX systems, std::signal and DeleteFileW on Windows.
#include "shell/cli/interrupt.h"

#include <atomic>
#include <csignal>
#include <cstdlib>

#include "shell/common/temp_files.h"

#if defined(_WIN32)
#include <windows.h>
#else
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

void remove_file(const char* name) noexcept;
void install(int signal, void (*handler)(int)) noexcept;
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
    temp_files_each(remove_file);
    end_now(interrupt_status(signal));
}

#if defined(_WIN32)

// The names are UTF-8: converted on the stack, as nothing may be allocated here.
void remove_file(const char* name) noexcept {
    wchar_t wide[temp_file_name_max];
    if (MultiByteToWideChar(CP_UTF8, 0, name, -1, wide, static_cast<int>(temp_file_name_max)) > 0) DeleteFileW(wide);
}

// The console's handler runs on a thread of its own, which handles it here.
bool handled_elsewhere(int) noexcept { return false; }

void install(int signal, void (*handler)(int)) noexcept { std::signal(signal, handler); }

void end_now(int status) noexcept { std::_Exit(status); }

#else

void remove_file(const char* name) noexcept { ::unlink(name); }

// The thread that installed the handlers: the one that makes the run's
// files. A signal sent to the process may reach any thread, a worker of the
// pool among them.
pthread_t watcher;

bool handled_elsewhere(int signal) noexcept {
    if (pthread_equal(pthread_self(), watcher)) return false;
    pthread_kill(watcher, signal);
    return true;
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

void end_now(int status) noexcept { ::_exit(status); }

#endif

}  // namespace

void interrupt_watch() noexcept {
    first_signal.store(0);
#if !defined(_WIN32)
    watcher = pthread_self();
#endif
    for (int signal : watched) install(signal, on_interrupt);
}

void interrupt_unwatch() noexcept {
    for (int signal : watched) install(signal, SIG_DFL);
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
