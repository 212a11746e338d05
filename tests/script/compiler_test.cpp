// The compiler: the exact image, the token rules, the name and number tables,
// every compile failure, the 16-bit size limit and running out of memory.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/memory.h"
#include "script_fixture.h"

namespace {

using namespace script_test;
using bytes = std::vector<std::uint8_t>;

// Gives an empty vector when compilation fails. That cannot pass for a real image, as even an
// empty source gives four bytes.
bytes compile_image(const std::string& source) {
    compiled c(source, false);
    if (!c.state) return {};
    return image_of(*c.state);
}

TEST(ScriptCompile, WorkedExampleAndEmptyImage) {
    // The first two bytes, low byte first, are the offset of the number section: 2 header bytes
    // and 15 code bytes make 17. A name, operator or number is a class byte and an index, a
    // bracket or semicolon just itself. The number section holds the count 2, which includes the
    // unstored zero at index 0, and then the value 3.
    EXPECT_EQ(compile_image("function(being){speed=3;}"),
              (bytes{0x11, 0x00, 0x74, 0x00, 0x28, 0x74, 0x32, 0x29, 0x7B, 0x74, 0x28, 0x3D, 0x12, 0x6E, 0x01, 0x3B,
                     0x7D, 0x02, 0x00, 0x03, 0x00}));
    EXPECT_EQ(compile_image(""), (bytes{0x02, 0x00, 0x01, 0x00}));
}

TEST(ScriptCompile, CharacterClasses) {
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        // Stays for whatever no branch claims, including byte 0: the string views end before their
        // literals' terminators, so find does not match it.
        std::uint8_t expected = class_rejected;
        if (std::string_view("!%&*+-/<=>^|").find(c) != std::string_view::npos) expected = class_operator;
        else if (c >= '0' && c <= '9') expected = class_number;
        else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_') expected = class_name;
        else if (std::string_view("(){};").find(c) != std::string_view::npos) expected = static_cast<std::uint8_t>(b);
        EXPECT_EQ(script_char_class(static_cast<std::uint8_t>(b)), expected) << b;
    }
}

// Code sections (after the header) of sources that compile.
TEST(ScriptCompile, TokenRules) {
    // New names are numbered from 51 and new numbers from 1, in order of first appearance,
    // separately for each source.
    const struct {
        const char* source;
        bytes code;
    } cases[] = {
        // A digit ends a name: x, number 1, "=", number 5, ;
        {"x1=5;", {0x74, 51, 0x6E, 1, 0x3D, 18, 0x6E, 2, 0x3B}},
        {"a<<2", {0x74, 51, 0x3D, 15, 0x6E, 1}},
        {"a<=2", {0x74, 51, 0x3D, 16, 0x6E, 1}},
        {"a>>b", {0x74, 51, 0x3D, 14, 0x74, 52}},
        // Case matters: Speed is new, speed the built-in 40.
        {"Speed;speed", {0x74, 51, 0x3B, 0x74, 40}},
        {"))", {0x29, 0x29}},
        // 0 is index 0 and never stored; a repeated number keeps its index.
        {"0+7+7+00012", {0x6E, 0, 0x3D, 1, 0x6E, 1, 0x3D, 1, 0x6E, 1, 0x3D, 1, 0x6E, 2}},
        {"65535", {0x6E, 1}},
    };
    for (const auto& t : cases) {
        compiled c(t.source, false);
        ASSERT_NE(c.state, nullptr) << t.source;
        const bytes image = image_of(*c.state);
        const std::uint32_t end = image[0] | (image[1] << 8);
        // Cuts out the code between the two header bytes and the number section, so the table
        // above need not repeat either.
        EXPECT_EQ(bytes(image.begin() + 2, image.begin() + end), t.code) << t.source;
    }
    compiled numbers("0+7+7+00012", false);
    const bytes image = image_of(*numbers.state);
    // The count is 3 for the implied 0, the 7 and the 12; the second 7 and the leading zeros of
    // 00012 add nothing.
    EXPECT_EQ(bytes(image.end() - 6, image.end()), (bytes{3, 0, 7, 0, 12, 0}));
}

TEST(ScriptCompile, Failures) {
    const std::string name31(31, 'a');
    const struct {
        std::string source;
        std::vector<std::string> lines;  // the whole error list, in order
    } cases[] = {
        {"#", {"Unknown syntax"}},
        {"a,b", {"Unknown syntax"}},
        {"a.b", {"Unknown syntax"}},
        {"\"a\"", {"Unknown syntax"}},
        {"a b", {"Unknown syntax"}},  // uncleaned white space is no class either
        {"a=-1;", {"Unknown syntax"}},
        {"a<<=2", {"Unknown syntax"}},
        {"a====b", {"Unknown syntax"}},
        // Every token stops at its 31st character with the limit's own line,
        // last; the line before it says why in words of the token's kind.
        {name31, {"Name longer than 30 letters", "Maximum script size reached"}},
        {"x=" + name31 + ";", {"Name longer than 30 letters", "Maximum script size reached"}},
        {std::string(31, '7'), {"Number out of range", "Maximum script size reached"}},
        {std::string(40, '9'), {"Number out of range", "Maximum script size reached"}},
        {std::string(30, '0') + "1", {"Number longer than 30 digits", "Maximum script size reached"}},
        {std::string(31, '}'), {"More than 30 } in a row", "Maximum script size reached"}},
        {std::string(31, '('), {"More than 30 ( in a row", "Maximum script size reached"}},
        {std::string(31, ';'), {"More than 30 ; in a row", "Maximum script size reached"}},
        {std::string(31, '='), {"Operator longer than 30 signs", "Maximum script size reached"}},
        {"a" + std::string(31, '+') + "b", {"Operator longer than 30 signs", "Maximum script size reached"}},
        {"65536", {"Number out of range"}},
        {"99999999999999999999", {"Number out of range"}},
        {"4294967297", {"Number out of range"}},  // would wrap to 1 in 32 bits
        // A byte order mark is named before the refusal of its first byte;
        // the same bytes anywhere else are bytes like any other.
        {"\xEF\xBB\xBF" "function(being){}", {"UTF-8 byte order mark at start", "Unknown syntax"}},
        {"\xEF\xBB", {"Unknown syntax"}},
        {"a\xEF\xBB\xBF", {"Unknown syntax"}},
    };
    for (const auto& t : cases) {
        error_add(nullptr);
        compiled c(t.source, false);
        EXPECT_EQ(c.state, nullptr) << t.source;
        EXPECT_EQ(error_lines(), t.lines) << t.source;
    }
    compiled thirty(std::string(30, 'a') + "=" + std::string(28, '0') + "65;", false);
    EXPECT_NE(thirty.state, nullptr);
}

// Writes i in base 26, lowest digit first, after a "v": 0 gives "v", 1 "vb", 25 "vz" and 26 "vab".
// The last digit is never "a", so no two values of i share a name. Only letters are used because a
// digit would end the name.
std::string letters_name(int i) {
    std::string name = "v";
    for (; i > 0; i /= 26) name += static_cast<char>('a' + i % 26);
    return name;
}

TEST(ScriptCompile, NameTableFillsFrom51To255) {
    std::string source;
    // Entries 51 to 255 are 205 places, so these names fill the table exactly.
    for (int i = 0; i < 205; ++i) source += letters_name(i) + ";";
    {
        compiled c(source, false);
        ASSERT_NE(c.state, nullptr);
        const bytes image = image_of(*c.state);
        EXPECT_EQ(image[3], 51);
        EXPECT_EQ(image[6], 52);
        // Each "name;" takes three code bytes, so the index of name i stands at 2 + 3 * i + 1; for
        // i = 204 that is byte 615.
        EXPECT_EQ(image[2 + 3 * 204 + 1], 255);
        EXPECT_STREQ(c.state->names->name[255], letters_name(204).c_str());
    }
    error_add(nullptr);
    compiled full(source + letters_name(205), false);
    EXPECT_EQ(full.state, nullptr);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Maximum variables reached"});
}

// The table is shared: a later compilation starts again at 51, overwriting
// the earlier script's names instead of finding them.
TEST(ScriptCompile, LaterCompilationReusesTheNameEntries) {
    script_name_table& names = test_names();
    const std::string first = "aa;bb;";
    const std::string second = "bb;";
    // Here aa becomes 51 and bb 52. Had the second compilation found the old bb, its image would
    // hold 52.
    script_state* a = script_compile(reinterpret_cast<const std::uint8_t*>(first.data()),
                                     static_cast<std::uint32_t>(first.size()), 218, beings_main_name, names);
    script_state* b = script_compile(reinterpret_cast<const std::uint8_t*>(second.data()),
                                     static_cast<std::uint32_t>(second.size()), 218, beings_main_name, names);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(image_of(*b), (bytes{5, 0, 0x74, 51, 0x3B, 1, 0}));
    EXPECT_STREQ(names.name[51], "bb");
    script_destroy(a);
    script_destroy(b);
}

// The main function's name must be an entry of the 256-name table; any other
// main_name is refused before the table is searched or written.
TEST(ScriptCompile, MainNameOutsideTheTableIsRefused) {
    script_name_table& names = test_names();
    // A full copy of the table, compared byte by byte after each refusal.
    const script_name_table before = names;
    const std::string source = "function(being){a=1;}";
    // -1 and 256 are the nearest values on either side of the table; the other two lie well
    // outside it.
    for (const std::int32_t main_name : {-1, -300, 256, 1000}) {
        error_add(nullptr);
        script_state* s = script_compile(reinterpret_cast<const std::uint8_t*>(source.data()),
                                         static_cast<std::uint32_t>(source.size()), 218, main_name, names);
        EXPECT_EQ(s, nullptr) << main_name;
        script_destroy(s);
        EXPECT_EQ(std::memcmp(&names, &before, sizeof names), 0) << main_name;
    }
    error_add(nullptr);
    // 255 is the last entry and so is accepted as a main name; this compilation fails later, at
    // its first new name, and with a line in the error list.
    script_state* last = script_compile(reinterpret_cast<const std::uint8_t*>(source.data()),
                                        static_cast<std::uint32_t>(source.size()), 218, 255, names);
    EXPECT_EQ(last, nullptr);  // no room for the new name a
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Maximum variables reached"});
    script_destroy(last);
}

TEST(ScriptCompile, NumberTableHolds255Numbers) {
    std::string source;
    for (int i = 1; i <= 255; ++i) source += std::to_string(i) + ";";
    {
        compiled c(source, false);
        ASSERT_NE(c.state, nullptr);
        const bytes image = image_of(*c.state);
        const std::uint32_t end = image[0] | (image[1] << 8);
        EXPECT_EQ(image[end] | (image[end + 1] << 8), 256);
        // The two count bytes take the room that the unstored 0 would need, so 255 stored numbers
        // and the count make 2 * 256 bytes.
        EXPECT_EQ(image.size(), end + 2u * 256u);
        EXPECT_EQ(image[image.size() - 2], 255);
    }
    error_add(nullptr);
    // Indexes are one byte and 0 to 255 are all taken, so one more distinct number has no index
    // left.
    compiled full(source + "256", false);
    EXPECT_EQ(full.state, nullptr);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Maximum numbers reached"});
}

// "x=1;" is 7 code bytes; 9361 of them and six ; end the code at 65535.
TEST(ScriptCompile, CodeSectionEndsAtOffset65535AtMost) {
    // 7 * 9361 is 65527; with two header bytes and six semicolons the number section starts at
    // 65535, the largest offset the 16-bit header can hold. Repeating the same statement keeps
    // both tables at one new entry.
    std::string source;
    for (int i = 0; i < 9361; ++i) source += "x=1;";
    {
        compiled c(source + ";;;;;;", false);
        ASSERT_NE(c.state, nullptr);
        EXPECT_EQ(c.state->code.data[0] | (c.state->code.data[1] << 8), 65535);
        // Past the code come two count bytes and the single stored number 1.
        EXPECT_EQ(c.state->code.length, 65535u + 4u);
    }
    error_add(nullptr);
    compiled over(source + ";;;;;;;", false);
    EXPECT_EQ(over.state, nullptr);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Maximum script size reached"});
}

// Random texts over the source alphabet: a compilation either fails with
// one line or gives a well-formed image.
TEST(ScriptCompile, ArbitraryTextGivesAWellFormedImageOrItsLines) {
    std::mt19937 generator(4242);
    const char* pieces[] = {"a", "b", "Zz_", "speed", "function", "being", "while", "if", "run", "(", ")", "{",
                            "}", ";", "=", "<", "+", "<<", "==", "0", "7", "65535", "12", "99999", "#"};
    int compiled_count = 0;
    for (int trial = 0; trial < 20000; ++trial) {
        std::string source;
        for (std::uint32_t n = generator() % 40; n > 0; --n) source += pieces[generator() % std::size(pieces)];
        error_add(nullptr);
        compiled c(source, false);
        if (!c.state) {
            // One compiler line; a token of 31 characters has its reason before it.
            const std::vector<std::string> lines = error_lines();
            if (lines.size() == 2) EXPECT_EQ(lines[1], "Maximum script size reached") << source;
            else EXPECT_EQ(lines.size(), 1u) << source;
            continue;
        }
        ++compiled_count;
        const bytes image = image_of(*c.state);
        const std::uint32_t end = image[0] | (image[1] << 8);
        ASSERT_GE(image.size(), end + 2u);
        const std::uint32_t count = image[end] | (image[end + 1] << 8);
        EXPECT_GE(count, 1u);
        EXPECT_EQ(image.size(), end + 2u * count) << source;
        for (std::uint32_t i = 2; i < end;) {
            const std::uint8_t b = image[i];
            if (b == class_operator) {
                EXPECT_LE(image[i + 1], 18);
            }
            i += (b == class_operator || b == class_number || b == class_name) ? 2 : 1;
            ASSERT_LE(i, end) << source;
        }
    }
    EXPECT_GT(compiled_count, 2000);
    EXPECT_LT(compiled_count, 18000);
}

// An allocator that grants a fixed number of blocks, then refuses.
const engine_allocator* system_allocator = nullptr;
int blocks_left = 0;
// Goes through the saved allocator, because engine_alloc() gives this limited one while a test
// runs and would lead back here.
void* limited_allocate(std::size_t bytes) {
    if (blocks_left <= 0) return nullptr;
    --blocks_left;
    return system_allocator->allocate(bytes);
}
// Does not raise blocks_left again: the limit counts blocks granted, not blocks held, so each
// trial has to set it anew.
void system_release(void* block) { system_allocator->release(block); }

struct ScriptCompileMemory : ::testing::Test {
    engine_allocator limited{limited_allocate, system_release};
    void SetUp() override {
        // Has to come before engine_alloc_set, or the saved pointer would lead to the limited
        // allocator itself.
        system_allocator = &engine_alloc();
        engine_alloc_set(&limited);
        error_add(nullptr);
    }
    // The allocator is a member of the test object, so the engine must let go of it before that
    // object is destroyed.
    void TearDown() override { engine_alloc_set(nullptr); }
};

TEST_F(ScriptCompileMemory, SettingUpFailsWithoutALine) {
    // Compilation takes three blocks before it reads any source, so 0, 1 and 2 granted blocks
    // refuse each of them in turn.
    for (int granted = 0; granted < 3; ++granted) {
        blocks_left = granted;
        compiled c("function(being){}", false);
        EXPECT_EQ(c.state, nullptr);
    }
    EXPECT_TRUE(error_lines().empty());
}

// The image starts with 4096 bytes; growing it is the fourth block.
TEST_F(ScriptCompileMemory, FailedGrowthOfCodeOrNumberSection) {
    std::string source;
    for (int i = 0; i < 584; ++i) source += "x=1;";  // 4088 code bytes
    blocks_left = 3;
    // Header and code would need 2 + 4088 + 7 = 4097 bytes, one more than the first block holds.
    // The refused growth adds the first line, the compiler's own failure the second.
    compiled code(source + "x=1;", false);
    EXPECT_EQ(code.state, nullptr);
    EXPECT_EQ(error_lines(), (std::vector<std::string>{"Attempted file overwrite", "Maximum script size reached"}));

    // L = 4095: the code fits, the first byte of the number section does not.
    error_add(nullptr);
    blocks_left = 3;
    compiled numbers(source + ";;;;;", false);
    EXPECT_EQ(numbers.state, nullptr);
    EXPECT_EQ(error_lines(), std::vector<std::string>{"Attempted file overwrite"});

    // The same source with one more block granted: it compiles, which shows that the refused
    // growth alone caused the failure above.
    blocks_left = 4;
    compiled grown(source + ";;;;;", false);
    ASSERT_NE(grown.state, nullptr);
    EXPECT_EQ(grown.state->code.data[0] | (grown.state->code.data[1] << 8), 4095);
}

}  // namespace
