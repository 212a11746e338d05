// The interpreter: the operators, the step limit, the brace stack, calls and
// loops, every run-time error, and safety on lines cut short, jumps anywhere
// and arbitrary code bytes.
#include <gtest/gtest.h>

#include <climits>
#include <random>
#include <string>
#include <vector>

#include "script_fixture.h"

namespace {

using namespace script_test;
using lines = std::vector<std::string>;

TEST(ScriptOperate, Table) {
    const struct {
        std::int32_t a;
        std::uint8_t op;
        std::int32_t b;
        std::int32_t result;
    } cases[] = {
        {5, 0, 7, -2},
        {INT_MIN, 0, 1, INT_MAX},
        {INT_MAX, 1, 1, INT_MIN},
        {65536, 2, 65536, 0},
        {-3, 2, 7, -21},
        {12, 3, 10, 8},
        {12, 4, 10, 6},
        {12, 5, 10, 14},
        {10, 10, 0, 0},
        {10, 10, -1, 1},
        {0, 11, 0, 0},
        {0, 11, 3, 1},
        {-7, 12, 2, -3},
        {-7, 13, 2, -1},
        {7, 13, -2, 1},
        {5, 12, 0, 0},
        {5, 13, 0, 0},
        {INT_MIN, 12, -1, INT_MIN},
        {INT_MIN, 13, -1, 0},
        {1, 15, 3, 8},
        {1, 15, 33, 2},
        {1, 15, -1, 0},
        {-16, 14, 2, -4},
        {256, 14, -1, 512},
        {-1, 14, 40, -1},
        {7, 15, 0, 7},
        {7, 15, INT_MIN, 7},  // -INT_MIN wraps to INT_MIN, whose low five bits are 0
        {0x40000000, 15, 1, INT_MIN},
        // Ordinary comparisons.
        {3, 6, 2, 1},
        {2, 6, 2, 0},
        {2, 7, 3, 1},
        {3, 7, 3, 0},
        {4, 8, 4, 1},
        {4, 9, 4, 0},
        {3, 16, 3, 1},
        {4, 16, 3, 0},
        {3, 17, 3, 1},
        {2, 17, 3, 0},
        // The difference 2147483647 - (-1) wraps to -2147483648.
        {INT_MAX, 6, -1, 1},
        {INT_MAX, 7, -1, 1},
        {INT_MAX, 17, -1, 1},
        {INT_MAX, 16, -1, 1},
        {INT_MAX, 9, -1, 1},
        {INT_MAX, 8, -1, 0},
        // -2147483648 - 1 wraps to +2147483647: "less" is decided on the difference.
        {INT_MIN, 7, 1, 0},
        {INT_MIN, 6, 1, 1},
    };
    for (const auto& t : cases)
        EXPECT_EQ(script_operate(t.op, t.a, t.b), t.result) << t.a << " op " << int(t.op) << " " << t.b;
}

TEST(ScriptRun, ExpressionsThroughTheImage) {
    compiled c("function(being){a=0-7;q=a/2;r=a%2;s=1<<33;t=0-16;t=t>>2;u=256>>0;u=u-257;u=256>>u;w=3>=3;}");
    ASSERT_NE(c.state, nullptr);
    ASSERT_EQ(c.run(), 0) << first_error();
    EXPECT_EQ(c.variable("q"), -3);
    EXPECT_EQ(c.variable("r"), -1);
    EXPECT_EQ(c.variable("s"), 2);
    EXPECT_EQ(c.variable("t"), -4);
    EXPECT_EQ(c.variable("u"), 512);
    EXPECT_EQ(c.variable("w"), 1);
}

std::string counting_loop(int turns, bool extra_line) {
    return std::string("function(being){i=0;") + (extra_line ? "j=0;" : "") + "while(i<" + std::to_string(turns) +
           "){i=i+1;}}";
}

// Steps: the main line, i=0, (j=0), the while line, two per turn, the last }.
TEST(ScriptRun, StepLimitBoundary) {
    compiled ok(counting_loop(1021, true));  // 5 + 2 x 1021 = 2047 steps
    ASSERT_EQ(ok.run(), 0);
    EXPECT_EQ(ok.variable("i"), 1021);

    compiled over(counting_loop(1022, false));  // 4 + 2 x 1022 = 2048 steps
    EXPECT_EQ(over.run(), -1);
    EXPECT_EQ(error_lines(), lines{"Code execution too long"});

    compiled forever("function(being){while(1){}}");
    EXPECT_EQ(forever.run(), -1);
    EXPECT_EQ(error_lines(), lines{"Code execution too long"});
}

// What each kind of line costs: a true if its line and its }, a false if one
// step whatever it holds, a function definition one (its body is skipped), a
// run its line with the jump and the body's }. With count copies of the
// piece a run takes 2047 steps; one copy more is past the limit.
TEST(ScriptRun, StepCostOfEachLine) {
    const struct {
        const char* before;  // after the main line, once
        const char* piece;   // repeated
        int count;           // copies that end the run on its 2047th step
    } cases[] = {
        {"x=1;", "if(1){}", 1022},                 // 1 + 1 + 2 x 1022 + 1
        {"", "if(0){if(1){x=1;}x=2;}", 2045},      // 1 + 2045 + 1
        {"", "x=1;", 2045},
        {nullptr, "run(f);", 1022},                // function line, main line, 2 x 1022, }
    };
    for (const auto& t : cases) {
        for (int extra = 0; extra < 2; ++extra) {
            std::string source = t.before ? std::string("function(being){") + t.before
                                          : std::string("function(f){}function(being){");
            for (int i = 0; i < t.count + extra; ++i) source += t.piece;
            compiled c(source + "}");
            ASSERT_NE(c.state, nullptr) << t.piece;
            EXPECT_EQ(c.run(), extra ? -1 : 0) << t.piece << " x " << t.count + extra;
            EXPECT_EQ(error_lines(), extra ? lines{"Code execution too long"} : lines{}) << t.piece;
        }
    }
}

std::string nested_ifs(int count) {
    std::string s = "function(being){";
    for (int i = 0; i < count; ++i) s += "if(1){";
    s += "x=1;";
    for (int i = 0; i < count; ++i) s += "}";
    return s + "}";
}

TEST(ScriptRun, SixteenOpenBlocksAtMost) {
    compiled sixteen(nested_ifs(15));
    EXPECT_EQ(sixteen.run(), 0);
    EXPECT_EQ(sixteen.variable("x"), 1);
    compiled seventeen(nested_ifs(16));
    EXPECT_EQ(seventeen.run(), -1);
    EXPECT_EQ(error_lines(), lines{"Maximum braces reached"});
    // Endless recursion: the main block and 15 calls fit, the 16th call does not.
    compiled recursion("function(f){n=n+1;run(f);}function(being){run(f);}");
    EXPECT_EQ(recursion.run(), -1);
    EXPECT_EQ(error_lines(), lines{"Maximum braces reached"});
    EXPECT_EQ(recursion.variable("n"), 15);
}

TEST(ScriptRun, CallsLoopsAndSkippedBlocks) {
    compiled c(
        "function(add){total=total+step;}"
        "function(being){step=2;run(add);run(add);"
        "if(0){if(1){total=100;}total=200;}"
        "k=0;while(k<3){k=k+1;if(k==2){run(add);}}"
        "speed=total;}"
        "after=1;");
    ASSERT_EQ(c.run(), 0) << first_error();
    EXPECT_EQ(c.variable("total"), 6);
    EXPECT_EQ(c.variable("k"), 3);
    EXPECT_EQ(c.variable("speed"), 6);
    EXPECT_EQ(c.variable("after"), 1);  // lines after the main function still run

    // A false if costs one step whatever it holds: 1 + 1 + 1 = 3 steps.
    std::string big = "function(being){if(0){";
    for (int i = 0; i < 3000; ++i) big += "x=1;";
    compiled skipped(big + "}}");
    EXPECT_EQ(skipped.run(), 0);
}

TEST(ScriptRun, LoopConditionReadsAfreshEachTurn) {
    random_reads = 0;
    compiled c("function(being){while(random<5){n=n+1;}}");
    ASSERT_EQ(c.run(), 0);
    EXPECT_EQ(random_reads, 5);
    EXPECT_EQ(c.variable("n"), 4);
    random_reads = 0;
    compiled pair("function(being){a=random-random;}");
    ASSERT_EQ(pair.run(), 0);
    EXPECT_EQ(pair.variable("a"), -1);
}

TEST(ScriptRun, Failures) {
    std::string sixteen_open;
    for (int i = 0; i < 16; ++i) sixteen_open += "if(1){";
    const struct {
        std::string source;
        lines expected;
    } cases[] = {
        {"", {"No being code"}},
        {"function(f){x=1;}", {"No being code"}},
        {"}", {"Too many }"}},
        {"function(being){}}", {"Too many }"}},
        {"x=1;function(being){}", {"Code outside function"}},
        {"function(being){}function(f){}", {"Code after being"}},
        {"function(f){}function(f){}function(being){}", {"Function defined prior"}},
        {"function(being){run(f);}", {"Function out of range"}},
        {"function(being){f=0-1;run(f);}", {"Function out of range"}},
        {"function(f){}function(being){run(f)x=1;}", {"Without ;"}},
        {"function(being){vector_x=1;}", {"Output set as input variable"}},
        {"function(being){biology_mouse=1;}", {"Output set as input variable"}},
        {"function(being){biology_parrot=1;}", {"Unknown syntax"}},
        {"function(being){weather=1;}", {"Unknown syntax"}},
        {"function(being){speed;}", {"Input variable without equals"}},
        {"function(being){x1=5;}", {"Input variable without equals"}},
        {"function(being){speed=1)}", {"Unknown syntax"}},
        {"function(being){speed=1=2;}", {"Unknown syntax"}},
        {"function(being){speed=1+2)}", {"Wrong end"}},
        {"function(being){speed=function;}", {"First value failed"}},
        {"function(being){speed=1+run;}", {"Second value failed"}},
        {"function(being){speed=time;}", {"Fake input refused", "First value failed"}},
        {"function(being){brain_value=1;}", {"Assign value failed"}},
        {"function(being){if1){}}", {"if/while not followed by ("}},
        {"function(being){if(1)x=1;}", {"Without {"}},
        {"function(being){if(0){x=1;", {"No } to end of file"}},
        {"function(5){}", {"Function isn't variable"}},
        {"function(a+b){}", {"Non-function applied"}},
        {"function(being){run(3);}", {"Function isn't variable"}},
        {"function(biology_area){}", {"Function setting failed"}},
        {sixteen_open + "function(being){", {"Maximum braces reached", "Error starting being"}},
        {"function(being){1=2;}", {"Line start incorrect"}},
        {"function(being){(}", {"Line start incorrect"}},
    };
    for (const auto& t : cases) {
        compiled c(t.source);
        ASSERT_NE(c.state, nullptr) << t.source;
        EXPECT_EQ(c.run(), -1) << t.source;
        EXPECT_EQ(error_lines(), t.expected) << t.source;
    }
}

// Lines whose tokens would run past the end of the code section.
TEST(ScriptRun, LinesCutShortAtTheEndOfTheCode) {
    const char* sources[] = {
        "function(being){speed",   "function(being){speed=",  "function(being){speed=3",
        "function(being){speed=3+", "function(being){if(1)",  "function(being){if(1",
        "function(being){while(",  "function(being){if",      "function(f){}function(being){run(f)",
        "function(being){speed=3+4",
    };
    for (const char* source : sources) {
        compiled c(source);
        ASSERT_NE(c.state, nullptr) << source;
        EXPECT_EQ(c.run(), -1) << source;
        EXPECT_EQ(error_lines(), lines{"Unknown syntax"}) << source;
    }
    // The main function's closing brace may be missing: the run ends with the code.
    compiled open("function(being){speed=3;");
    EXPECT_EQ(open.run(), 0);
}

// run() may jump to any position 1..65535 that a variable holds.
TEST(ScriptRun, JumpToAnyPosition) {
    compiled c("function(f){a=a+c;}function(being){p=40000;while(c<2){c=c+1;if(c==1){run(p);}}}");
    ASSERT_NE(c.state, nullptr);
    // p's number is the first of the number section: patch it in the image.
    const std::uint32_t end = c.state->code.data[0] | (c.state->code.data[1] << 8);
    int succeeded = 0;
    for (std::int32_t p = 1; p <= 65535; ++p) {
        c.state->code.data[end + 2] = static_cast<std::uint8_t>(p & 255);
        c.state->code.data[end + 3] = static_cast<std::uint8_t>(p >> 8);
        if (c.run() == 0) ++succeeded;
        ASSERT_LE(c.state->brace_depth, script_brace_entries);
    }
    // Every jump at or past the end of the code ends the run as success.
    EXPECT_GE(succeeded, 65535 - static_cast<int>(end));
    // Offset 1 is the high byte of the header (0 for this small image): no line starts there.
    c.state->code.data[end + 2] = 1;
    c.state->code.data[end + 3] = 0;
    EXPECT_EQ(c.run(), -1);
    EXPECT_EQ(error_lines(), lines{"Line start incorrect"});
    // A jump to a function's body runs it and returns after the run line.
    c.state->code.data[end + 2] = 9;  // just past the 7 bytes of "function(f){" at offset 2
    ASSERT_EQ(c.run(), 0) << first_error();
    EXPECT_EQ(c.variable("a"), 1);
}

// Arbitrary code sections of mostly well-formed tokens: every run ends with
// 0 or -1 and stays inside the image (the sanitizer build checks the reads).
TEST(ScriptRun, ArbitraryCodeIsSafe) {
    std::mt19937 generator(12345);
    const std::uint8_t common[] = {0x74, 0x6E, 0x3D, 0x28, 0x29, 0x7B, 0x7D, 0x3B, 0, 1, 2, 3, 18, 38, 40, 50, 51};
    compiled c("function(being){}");
    ASSERT_NE(c.state, nullptr);
    byte_buffer saved = c.state->code;
    for (int trial = 0; trial < 20000; ++trial) {
        const std::uint32_t length = 2 + generator() % 80;
        std::vector<std::uint8_t> image(length + 2 + 2 * 4);
        for (std::uint32_t i = 2; i < length; ++i)
            image[i] = (generator() & 3) ? common[generator() % sizeof common] : static_cast<std::uint8_t>(generator());
        image[0] = static_cast<std::uint8_t>(length);
        image[length] = 4;
        for (std::uint32_t i = length + 2; i < image.size(); ++i) image[i] = static_cast<std::uint8_t>(generator());
        c.state->code = byte_buffer{static_cast<std::uint32_t>(image.size()), static_cast<std::uint32_t>(image.size()),
                                    image.data()};
        const std::int32_t r = c.run();
        EXPECT_TRUE(r == 0 || r == -1);
    }
    c.state->code = saved;
}

}  // namespace
