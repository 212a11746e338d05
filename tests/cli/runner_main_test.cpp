// The runner's program in-process under failing allocations: whichever
// allocation of the console, the options' set-up or the parse fails, the
// program ends with a status (not enough memory, or the usage status once
// the parse got far enough to refuse the option), never in std::terminate.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <new>
#include <vector>

#include "shell/cli/runner.h"
#include "shell/cli/runner_main.h"

namespace {

// Plain allocations of this test program still granted before the next one
// fails; -1 grants all. failures counts the ones refused.
int allocations_left = -1;
int failures = 0;

}  // namespace

void* operator new(std::size_t bytes) {
    if (allocations_left == 0) {
        ++failures;
        throw std::bad_alloc();
    }
    if (allocations_left > 0) --allocations_left;
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line, so the compiler does not take the free for a mismatch
// with the operator new it sees inlined at a caller.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

// runner_main with allocations failing from the given one on, what it
// prints thrown away; the status.
int main_failing_at(int allocation, const std::vector<const char*>& words) {
    std::vector<char*> argv;
    for (const char* w : words) argv.push_back(const_cast<char*>(w));
    argv.push_back(nullptr);
    std::fflush(stdout);
    std::fflush(stderr);
    const int saved_out = ::dup(1), saved_err = ::dup(2);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, 1);
    ::dup2(quiet, 2);
    allocations_left = allocation;
    const int status = runner_main(static_cast<int>(words.size()), argv.data());
    allocations_left = -1;
    std::cout.flush();
    std::fflush(stdout);
    std::fflush(stderr);
    ::dup2(saved_out, 1);
    ::dup2(saved_err, 2);
    for (const int fd : {saved_out, saved_err, quiet}) ::close(fd);
    return status;
}

TEST(RunnerMain, EveryFailedAllocationOfTheSetUpEndsInAStatus) {
    // Command lines that end in the parse, so that none makes a world: a
    // value the parse refuses, and the help.
    const struct {
        std::vector<const char*> words;
        int status;  // when no allocation fails
    } cases[] = {
        {{"tarvolen-cli", "--save", "w.tvl", "--cycles", "many"}, exit_usage},
        {{"tarvolen-cli", "--seed", "1", "--help"}, exit_success},
    };
    for (const auto& c : cases) {
        int allocation = 0;
        for (;; ++allocation) {
            const int before = failures;
            const int status = main_failing_at(allocation, c.words);
            if (failures == before) {
                EXPECT_EQ(status, c.status) << c.words[1];
                break;
            }
            EXPECT_TRUE(status == exit_no_memory || status == c.status)
                << c.words[1] << ", allocation " << allocation << ": " << status;
        }
        EXPECT_GT(allocation, 50) << c.words[1];  // the options' set-up allocates that much at least
    }
}

}  // namespace
