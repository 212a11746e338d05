// The file commands under failing allocations: every allocation they make is
// failed in turn, and each failure must end in a message or a quiet refusal,
// never in an exception leaving the command (it would unwind through the
// toolkit's C frames), with the dialog flag cleared and the old file intact.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>

#include "shell/common/file_commands.h"
#include "shell_fakes.h"
#include "test_files.h"

namespace {

// Plain allocations of this test program still granted before the next one
// fails; -1 grants all. failures counts the ones refused.
int allocations_left = -1;
int failures = 0;

}  // namespace

void* operator new(std::size_t bytes) {
    if (allocations_left == 0 && fake::recorder_depth == 0) {
        ++failures;
        throw std::bad_alloc();
    }
    if (allocations_left > 0 && fake::recorder_depth == 0) --allocations_left;
    if (void* p = std::malloc(bytes ? bytes : 1)) return p;
    throw std::bad_alloc();
}
// Kept out of line, so the compiler does not take the free for a mismatch
// with the operator new it sees inlined at a caller.
[[gnu::noinline]] void operator delete(void* p) noexcept { std::free(p); }
[[gnu::noinline]] void operator delete(void* p, std::size_t) noexcept { std::free(p); }

namespace {

namespace fs = std::filesystem;

using test_files::put;
using test_files::slurp;

struct command_case {
    const char* name;
    std::uint16_t id;
    const char* chosen;  // the dialog's answer, a name in the test folder
    bool saving;         // the save target is the world file from the start
};

TEST(AllocationFaults, FileCommandsNeverThrowAndKeepTheOldFile) {
    // Long names, so no path fits in a string's inline buffer.
    const std::string world = "a-world-with-a-rather-long-name.tvl";
    const std::string script = "a-script-with-a-rather-long-name.txt";
    const std::string old_world = "the old world, too long for a string's inline buffer";
    const command_case cases[] = {
        {"open", id_open, "a-world-with-a-rather-long-name.tvl", false},
        {"open script", id_open_script, "a-script-with-a-rather-long-name.txt", false},
        {"save", id_save, nullptr, true},
        {"save as", id_save_as, "a-world-with-a-rather-long-name", true},
    };
    for (const command_case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int grant = 0;; ++grant) {
            const fs::path dir = test_files::make_folder();
            put(dir / world, old_world);
            put(dir / script, "being(){ this script is too long for an inline buffer }");
            fake::fixture f;
            f.w.dialog_results.push_back(dialog_chosen);
            f.w.dialog_paths.push_back(c.chosen ? (dir / c.chosen).string() : std::string());
            if (c.saving) f.state.save_path = (dir / world).string();
            f.state.items[menu_index(id_save)].enabled = c.saving;
            f.w.written = "sim{}; the new world";
            f.clear();

            failures = 0;
            allocations_left = grant;
            bool threw = false;
            try {
                shell_command(f.state, c.id);
            } catch (...) {
                threw = true;
            }
            allocations_left = -1;
            const bool failed = failures > 0;

            SCOPED_TRACE(grant);
            EXPECT_FALSE(threw);
            EXPECT_EQ(f.state.dialog_flag, 0);
            const std::string now = slurp(dir / world);
            EXPECT_TRUE(now == old_world || now == "sim{}; the new world") << now;
            EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator{}), 2);
            // The save target moves to the world exactly when it was opened or saved as.
            const bool rebuilt = std::count(f.w.calls.begin(), f.w.calls.end(), fake::call{"init", 0, 0}) == 1;
            EXPECT_EQ(f.state.save_path, c.saving || rebuilt ? (dir / world).string() : std::string());
            if (c.id == id_open) {
                EXPECT_EQ(rebuilt, shell_item(f.state, id_save)->enabled);
            }
            if (failed) {
                EXPECT_LE(f.w.messages.size(), 1u);
            } else {
                EXPECT_TRUE(f.w.messages.empty());
            }
            fs::remove_all(dir);
            if (!failed || ::testing::Test::HasFailure()) break;
        }
    }
}

}  // namespace
