// Included first in every C++ file of the Windows build (see the toolchain
// file). GCC 12's libstdc++ implements std::atomic<T>::wait and notify on
// platforms without a futex by a mutex and condition variable that the
// notifying side does not take: a notify that falls between a waiter's last
// look at the value and its sleep is lost, and the waiter sleeps for good
// (the worker pool's threads hung in the Windows tests). This hands the
// library Windows' own wait on an address instead, which compares the value
// and sleeps in one step, as the futex does on Linux.
#pragma once

#if defined(__cplusplus) && defined(_WIN32) && defined(__GNUC__) && __GNUC__ == 12

#include <cstddef>

extern "C" {
__declspec(dllimport) int __stdcall WaitOnAddress(volatile void* address, void* compare, std::size_t size,
                                                  unsigned long milliseconds);
__declspec(dllimport) void __stdcall WakeByAddressSingle(void* address);
__declspec(dllimport) void __stdcall WakeByAddressAll(void* address);
}

#define _GLIBCXX_HAVE_PLATFORM_WAIT 1
#define _GLIBCXX_HAVE_PLATFORM_TIMED_WAIT 1

namespace std {
namespace __detail {

// Sleeps while *address holds old (or until a wake-up; the library looks again).
template <typename value, typename expected>
void __platform_wait(const value* address, expected old) noexcept {
    value compare = static_cast<value>(old);
    WaitOnAddress(const_cast<value*>(address), &compare, sizeof(value), 0xFFFFFFFFu);
}

template <typename value>
void __platform_notify(const value* address, bool all) noexcept {
    if (all) WakeByAddressAll(const_cast<value*>(address));
    else WakeByAddressSingle(const_cast<value*>(address));
}

// The same until a time point of any clock; true when woken before it.
template <typename value, typename expected, typename time_point>
bool __platform_wait_until(const value* address, expected old, const time_point& until) noexcept {
    using period = typename decltype(until - until)::period;
    const auto left = (until - time_point::clock::now()).count();
    const long long ms = left <= 0 ? 0 : static_cast<long long>(left) * 1000 * period::num / period::den + 1;
    value compare = static_cast<value>(old);
    const bool woken = WaitOnAddress(const_cast<value*>(address), &compare, sizeof(value),
                                     ms > 0xFFFFFFFELL ? 0xFFFFFFFEu : static_cast<unsigned long>(ms)) != 0;
    return woken || time_point::clock::now() < until;
}

}  // namespace __detail
}  // namespace std

#endif
