// The table of temporary files a signal handler removes: noted names are
// visited whole, forgotten ones not, and a full table refuses without harm.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "shell/common/temp_files.h"

namespace {

std::set<std::string> visited;
std::vector<std::string> in_order;  // files as "f name", folders as "d name"
void visit(const char* name) {
    visited.insert(name);
    in_order.push_back(std::string("f ") + name);
}
void visit_folder(const char* name) {
    visited.insert(name);
    in_order.push_back(std::string("d ") + name);
}

std::set<std::string> noted_now() {
    visited.clear();
    in_order.clear();
    temp_files_each(visit, visit_folder);
    return visited;
}

TEST(TempFiles, NotedNamesAreVisitedUntilForgotten) {
    const int a = temp_file_note("out/.a.tvl.XXXXXX");
    const int b = temp_file_note("out/.b.csv.XXXXXX");
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    EXPECT_NE(a, b);
    EXPECT_EQ(noted_now(), (std::set<std::string>{"out/.a.tvl.XXXXXX", "out/.b.csv.XXXXXX"}));
    temp_file_forget(a);
    EXPECT_EQ(noted_now(), (std::set<std::string>{"out/.b.csv.XXXXXX"}));
    temp_file_forget(b);
    temp_file_forget(-1);  // none: nothing happens
    EXPECT_TRUE(noted_now().empty());
}

// A folder noted before the files made in it is visited after them, so a
// handler can remove the files and then the emptied folder.
TEST(TempFiles, FoldersAreVisitedAfterEveryFile) {
    const int folder = temp_folder_note("out/.dump.abcdef");
    const int file = temp_file_note("out/.dump.abcdef/.weather.bin.XXXXXX");
    ASSERT_GE(folder, 0);
    ASSERT_GE(file, 0);
    ASSERT_LT(folder, file);
    noted_now();
    EXPECT_EQ(in_order, (std::vector<std::string>{"f out/.dump.abcdef/.weather.bin.XXXXXX", "d out/.dump.abcdef"}));
    temp_file_forget(folder);
    // A slot once a folder's is a file's when noted again.
    const int again = temp_file_note("out/.a.tvl.XXXXXX");
    noted_now();
    EXPECT_EQ(in_order, (std::vector<std::string>{"f out/.a.tvl.XXXXXX", "f out/.dump.abcdef/.weather.bin.XXXXXX"}));
    temp_file_forget(again);
    temp_file_forget(file);
    EXPECT_TRUE(noted_now().empty());
}

TEST(TempFiles, FullTableAndLongNamesAreRefused) {
    std::vector<int> slots;
    // Each name is a temporary string gone after its statement, so the table can't rely on the
    // caller's pointer.
    for (std::size_t i = 0; i < temp_file_slots; ++i) slots.push_back(temp_file_note(("t" + std::to_string(i)).c_str()));
    for (int slot : slots) ASSERT_GE(slot, 0);
    EXPECT_EQ(temp_file_note("one too many"), -1);
    EXPECT_EQ(noted_now().size(), temp_file_slots);
    // A freed slot is taken again.
    temp_file_forget(slots[5]);
    // Only the slot just freed is open, so the same number must come back. The loop below relies
    // on that to forget "again" through slots[5].
    const int again = temp_file_note("again");
    EXPECT_EQ(again, slots[5]);
    EXPECT_EQ(noted_now().count("again"), 1u);
    for (int slot : slots) temp_file_forget(slot);
    EXPECT_TRUE(noted_now().empty());
    // The limit itself is already too long: the longest name accepted is one character shorter,
    // and it must be visited uncut.
    EXPECT_EQ(temp_file_note(std::string(temp_file_name_max, 'x').c_str()), -1);
    const int longest = temp_file_note(std::string(temp_file_name_max - 1, 'x').c_str());
    EXPECT_GE(longest, 0);
    for (const auto& name : noted_now()) EXPECT_EQ(name.size(), temp_file_name_max - 1);
    temp_file_forget(longest);
}

}  // namespace
