// The runner's texts in-process: names escaped for the messages and the
// chart, the help's notes broken at blanks, the progress bar's line.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "shell/cli/help_format.h"
#include "shell/cli/progress_bar.h"
#include "shell/cli/report.h"
#include "shell/common/file_access.h"

namespace {

TEST(Printable, EscapesWhatIsNoTextOfALine) {
    const struct {
        std::string name, shown;
    } cases[] = {
        {"plain.tvl", "plain.tvl"},
        {"a\nb\tc\rd\\e", "a\\nb\\tc\\rd\\\\e"},
        {"\x1b[1m\x7f", "\\x1b[1m\\x7f"},
        {std::string("a\0b", 3), "a\\x00b"},
        // Whole UTF-8 characters of 2, 3 and 4 bytes pass.
        {"welt-\xc3\xa4.tvl", "welt-\xc3\xa4.tvl"},
        {"\xe2\x82\xac \xf0\x9f\x90\x92", "\xe2\x82\xac \xf0\x9f\x90\x92"},
        // A byte of no character is escaped, and only that byte.
        {"welt-\xe4.tvl", "welt-\\xe4.tvl"},
        {"\xc3", "\\xc3"},
        {"\xc3\xc3\xa4", "\\xc3\xc3\xa4"},
        {"\xa4", "\\xa4"},
        {"\xc0\xaf", "\\xc0\\xaf"},                  // an overlong '/'
        {"\xe0\x80\xaf", "\\xe0\\x80\\xaf"},         // another
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},         // a surrogate
        {"\xf4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},  // above U+10FFFF
        {"\xf0\x9f\x90", "\\xf0\\x9f\\x90"},         // cut short
        {"\xff\xfe", "\\xff\\xfe"},
    };
    for (const auto& c : cases) EXPECT_EQ(printable(c.name), c.shown) << c.shown;
}

// The reason a read failed comes from the system or from the read itself
// (a file that shrank while it was read has no error number).
TEST(ReadFailure, GivesTheReason) {
    EXPECT_EQ(read_failure("Unable to read from file", {EISDIR, nullptr}),
              "cannot read the file: Unable to read from file (Is a directory)");
    EXPECT_EQ(read_failure("Unable to read from file", {0, "The file became shorter while it was read"}),
              "cannot read the file: Unable to read from file (The file became shorter while it was read)");
    EXPECT_EQ(read_failure("Invalid file handle", {}), "cannot read the file: Invalid file handle");
}

TEST(HelpWrap, BreaksAtBlanksWithinTheWidth) {
    const struct {
        std::string text;
        std::size_t width, indent;
        std::string wrapped;
    } cases[] = {
        {"", 10, 0, ""},
        {"short", 10, 0, "short"},
        {"one two three four", 9, 0, "one two\nthree\nfour"},
        {"one two three four", 13, 4, "one two\n    three\n    four"},
        {"exactly ten", 11, 0, "exactly ten"},
        {"exactly ten", 10, 0, "exactly\nten"},
        {"a-word-longer-than-the-room x", 8, 0, "a-word-longer-than-the-room\nx"},
        {"first\nsecond line", 8, 2, "first\n  second\n  line"},
        {"  blanks   between  ", 20, 0, "blanks between"},
    };
    for (const auto& c : cases) EXPECT_EQ(help_wrap(c.text, c.width, c.indent), c.wrapped) << c.text;
}

TEST(ProgressBar, NamesWhatTheRunCounts) {
    progress_bar bar;
    progress_start(bar, 1000, "frames");
    EXPECT_EQ(progress_text(bar, 200, 2.0), "[######........................]  20% 200/1000 frames, 100 frames/s");
    progress_start(bar, 64, "cycles");
    EXPECT_EQ(progress_text(bar, 64, 0.5), "[##############################] 100% 64/64 cycles, 128 cycles/s");
    EXPECT_EQ(progress_text(bar, 0, 0.0), "[..............................]   0% 0/64 cycles, 0 cycles/s");
}

}  // namespace
