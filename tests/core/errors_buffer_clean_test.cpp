// The error list's slots and overflow, the byte buffer's growth and failure,
// and the source cleaner's rules.
#include <gtest/gtest.h>

#include <string>

#include "core/byte_buffer.h"
#include "core/error_list.h"
#include "core/memory.h"
#include "core/source_clean.h"

namespace {

// Checks the error list, the growing byte buffer and the in-place source cleaner. The error list
// is shared by the whole process, so tests that use it empty it with a null message before and
// after. The buffer's failure test ties the parts together: a refused allocation must come out as
// a line in that list. This helper reads a slot whatever the current count, so texts left behind
// by a clearing can be seen.
std::string line(int i) { return error_list_get().error_lines[i]; }

TEST(ErrorList, OverflowFoldsIntoTheLastSlot) {
    error_add(nullptr);
    // Messages 0 to 17 fill their own slots. The last two only leave the notice in slot 18, and
    // the count stays at 18. Adding a message returns -1 even when it is stored; only clearing
    // returns 0.
    for (int i = 0; i < 20; ++i) EXPECT_EQ(error_add(("message " + std::to_string(i)).c_str()), -1);
    EXPECT_EQ(error_list_get().error_count, 18);
    for (int i = 0; i < 18; ++i) EXPECT_EQ(line(i), "message " + std::to_string(i));
    EXPECT_EQ(line(18), " ** Maximum errors reached **");
    EXPECT_EQ(error_add(nullptr), 0);
    EXPECT_EQ(error_list_get().error_count, 0);
}

TEST(ErrorList, LongLinesAreCutAndClearingKeepsOldTexts) {
    error_add(nullptr);
    const std::string forty(40, 'x');
    // Exactly 30 characters, the longest text that is kept whole.
    const std::string thirty = "abcdefghijklmnopqrstuvwxyz0123";
    error_add(forty.c_str());
    error_add(thirty.c_str());
    error_add("third");
    EXPECT_EQ(line(0), std::string(30, 'x'));
    EXPECT_EQ(line(1), thirty);
    // Clearing resets the count but not the texts, so slots 1 and 2 still hold their old lines
    // after "new" takes slot 0.
    error_add(nullptr);
    error_add("new");
    EXPECT_EQ(error_list_get().error_count, 1);
    EXPECT_EQ(line(0), "new");
    EXPECT_EQ(line(1), thirty);
    EXPECT_EQ(line(2), "third");
    error_add(nullptr);
}

TEST(ByteBuffer, GrowsFourfoldWhenOneByteWouldRemain) {
    byte_buffer b;
    ASSERT_TRUE(buffer_make(b, 4));
    for (int i = 0; i < 3; ++i) ASSERT_EQ(buffer_push(b, static_cast<std::uint8_t>('a' + i)), 0);
    EXPECT_EQ(b.capacity, 4u);
    // Three of four bytes are used, so the fourth push grows the buffer to 16 first instead of
    // filling it.
    ASSERT_EQ(buffer_push(b, 'd'), 0);
    EXPECT_EQ(b.capacity, 16u);
    EXPECT_EQ(b.length, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.length), "abcd");
    buffer_release(b);
}

TEST(ByteBuffer, AppendFlags) {
    byte_buffer b;
    ASSERT_TRUE(buffer_make(b, 2048));
    // Flag 1 adds a carriage return and line feed after the text, flag 2 a tab, and 3 both in that
    // order. An empty text still gets its flag's bytes.
    ASSERT_EQ(buffer_append(b, "ab", 3), 0);
    ASSERT_EQ(buffer_append(b, "c", 0), 0);
    ASSERT_EQ(buffer_append(b, "", 2), 0);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), b.length), std::string("ab\r\n\tc\t"));
    buffer_release(b);
}

int allowed_allocations = 0;
void* counted_allocate(std::size_t bytes) {
    if (allowed_allocations-- <= 0) return nullptr;
    return ::operator new(bytes);
}
void counted_release(void* block) { ::operator delete(block); }
const engine_allocator counted{counted_allocate, counted_release};

TEST(ByteBuffer, FailedGrowthLeavesTheBufferAndReports) {
    error_add(nullptr);
    // One allocation covers buffer_make; the growth needed at 'd' is refused, so "abc" stays and
    // the rest is dropped.
    allowed_allocations = 1;
    engine_alloc_set(&counted);
    byte_buffer b;
    ASSERT_TRUE(buffer_make(b, 4));
    EXPECT_EQ(buffer_append(b, "abcdef", 0), -1);
    EXPECT_EQ(b.length, 3u);
    EXPECT_EQ(b.capacity, 4u);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.data), 3), "abc");
    ASSERT_EQ(error_list_get().error_count, 1);
    EXPECT_EQ(line(0), "Attempted file overwrite");
    // Must come before the allocator is reset, so that the block is freed by the pair that made
    // it.
    buffer_release(b);
    engine_alloc_set(nullptr);
    error_add(nullptr);
}

TEST(SourceClean, Rules) {
    struct row {
        std::string in, out;
        bool open;  // the text ended inside a comment
    };
    const row rows[] = {
        {"a b\t/* x */c", "abc", false}, {"x / y", "x/y", false},  {"a//b", "a//b", false},
        {"p/*q", "p", true},             {"/**/z", "z", false},    {"ab/", "ab/", false},
        {"//*", "//*", false},           {"a/*/b", "a", true},     {"a/*/b*/c", "ac", false},
        {"\x0b\x0c\r\n", "", false},     {"/ *x", "/*x", false},   {std::string("a\0b", 3), std::string("a\0b", 3), false},
        {"\x80 \xff", "\x80\xff", false}, {"/* a */", "", false},   {"/* a *", "", true},
        {"/*", "", true},                {"/* a */ b /* c", "b", true}, {"/* a /* b */", "", false},
    };
    for (const auto& r : rows) {
        std::string text = r.in;
        bool open = !r.open;
        const auto n =
            source_clean(reinterpret_cast<std::uint8_t*>(text.data()), static_cast<std::uint32_t>(text.size()), &open);
        EXPECT_EQ(text.substr(0, n), r.out) << "input '" << r.in << "'";
        EXPECT_EQ(open, r.open) << "input '" << r.in << "'";
    }
}

}  // namespace
