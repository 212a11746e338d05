// The simulation file writer and the number writer: exact layout against a
// golden file, decimal forms, and a buffer whose memory runs out.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/sim_file.h"
#include "world_fixture.h"

namespace {

// Reads in binary mode so the \r\n line ends reach the comparison unchanged. The first @VERSION@
// mark gives way to the version of this build, so a new version needs no new golden file. A file
// that can't be opened gives an empty text, which then fails the comparison in the caller.
std::string golden(const char* name) {
    std::ifstream in(std::string(TARVOLEN_TEST_DATA) + "/files/" + name, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string mark = "@VERSION@";
    if (const auto at = text.find(mark); at != std::string::npos) text.replace(at, mark.size(), TARVOLEN_VERSION);
    return text;
}

// Runs write_number on a fresh buffer, so the returned text is just what that one call appended.
// The return code goes out through `result`, and the text is copied before the buffer is released.
// EXPECT is used because ASSERT needs a function that returns void.
std::string number_text(std::int32_t value, std::int32_t multiplier, std::int32_t divisor, std::int32_t* result) {
    byte_buffer b;
    EXPECT_TRUE(buffer_make(b, 2048));
    *result = write_number(b, value, multiplier, divisor);
    std::string text = text_of(b.data, b.length);
    buffer_release(b);
    return text;
}

// The two beings of the golden files.
void fill_two_beings(sim_group& g) {
    *g.land = land_state{};
    // These values must agree with two_beings.tvl. date[1] keeps the 0 from the cleared land state
    // and appears as the second number of "dat=12,0".
    g.land->time = 600;
    g.land->date[0] = 12;
    g.land->genetics[0] = 4660;
    g.land->genetics[1] = 22136;
    being& a = g.beings[0];
    a.location_x = 5, a.location_y = 6, a.facing = 7, a.speed = 8, a.energy = 3855, a.genetics = 51;
    a.date_of_birth = 12, a.speaking = 0, a.seed = {{4660, 22136}};
    for (int k = 0; k < 6; ++k) a.brain_constants[k] = static_cast<std::uint16_t>(k + 1);
    a.state = state_awake | state_moving | state_speaking;
    // The second being holds edge values: the largest location the fixture's mask allows (16383),
    // full bytes and words, and zeros between two non-zero brain constants, so a dropped or
    // shifted field shows up.
    being& b = g.beings[1];
    b.location_x = 16383, b.location_y = 0, b.facing = 255, b.speed = 0, b.energy = 65535, b.genetics = 0;
    b.date_of_birth = 65535, b.speaking = 9, b.seed = {{0, 1}};
    const std::uint16_t constants[6] = {65535, 0, 0, 0, 0, 7};
    std::memcpy(b.brain_constants, constants, sizeof constants);
    b.state = 0;
    g.number_beings = 2;
}

}  // namespace

TEST(WriteNumber, WholeAndTwoDecimalForms) {
    struct number_case {
        std::int32_t value, multiplier, divisor;
        const char* text;
    };
    // A divisor of 0 asks for the whole form, any other divisor here for two decimals. Decimals
    // are cut, not rounded: 39 * 375 / 8 is 1828.125 and gives 1828.12, and 764 / 364 is 2.0989
    // and gives 2.09. In the last case 42949672 * 100 = 4294967200 still fits in 32 unsigned bits;
    // one more would wrap.
    const number_case cases[] = {
        {0, 1, 0, "0"},           {12345, 1, 0, "12345"},         {-7, 1, 0, "-7"},
        {65535, 1, 0, "65535"},   {INT32_MIN, 1, 0, "-2147483648"}, {INT32_MAX, 1, 0, "2147483647"},
        {1, 25, 32, "0.78"},      {5, 1, 100, "0.05"},            {100, 100, 3840, "2.60"},
        {0, 25, 32, "0.00"},      {12345, 25, 32, "9644.53"},     {16383, 25, 32, "12799.21"},
        {64, 360, 256, "90.00"},  {1, 360, 256, "1.40"},          {39, 375, 8, "1828.12"},
        {1, 375, 8, "46.87"},     {3855, 100, 3840, "100.39"},    {1, 100, 3840, "0.02"},
        {764, 1, 364, "2.09"},    {364, 1, 364, "1.00"},          {-728, 1, 364, "-2.00"},
        {42949672, 1, 1, "42949672.00"},
    };
    for (const auto& c : cases) {
        // Starts at 1 so that the 0 checked below must come from the call.
        std::int32_t result = 1;
        EXPECT_EQ(number_text(c.value, c.multiplier, c.divisor, &result), c.text) << c.value << " " << c.divisor;
        EXPECT_EQ(result, 0);
    }
}

TEST(WriteNumber, ProductBelowTheValueAppendsNothing) {
    // 42949673 * 100 wraps to 4 (below the value); a multiplier of 0 gives 0.
    for (const auto& [value, multiplier] : {std::pair{42949673, 1}, std::pair{7, 0}, std::pair{-7, 0}}) {
        std::int32_t result = 0;
        // The -7 case shows that size counts and not sign: a product of 0 lies above -7, yet
        // nothing is appended.
        EXPECT_EQ(number_text(value, multiplier, 3, &result), "");
        EXPECT_EQ(result, -1);
    }
}

TEST_F(World, WriterLayoutIsExact) {
    fill_two_beings(*g);
    std::uint32_t length = 0;
    // The writer hands over a block it allocated and sets `length`; the caller must give the block
    // back with engine_release.
    std::uint8_t* block = sim_file_write(*g, length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(text_of(block, length), golden("two_beings.tvl"));
    engine_release(block);
    using writer = std::uint8_t* (*)(std::uint32_t&);
    // The pointer's type picks the overload that takes no group. The fixture's g is the group from
    // sim_group_get, so both forms must give the same text.
    const writer shell_writer = sim_file_write;  // the process-wide form "&Save" binds
    block = shell_writer(length);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(text_of(block, length), golden("two_beings.tvl"));
    engine_release(block);

    // With no living being the file ends after the land section.
    g->number_beings = 0;
    // Both records still lie in their slots, so this shows that number_beings decides what is
    // written, not the slot contents.
    block = sim_file_write(*g, length);
    ASSERT_NE(block, nullptr);
    const std::string text = text_of(block, length);
    engine_release(block);
    const std::string expected = golden("two_beings.tvl");
    EXPECT_EQ(text, expected.substr(0, expected.find("bng{")));
    // These two sections are spelled out here, so their tabs, \r\n ends and closing blank line are
    // checked apart from the golden file.
    EXPECT_NE(text.find("sim{\r\n\tsig=21590;\r\n\tver=0;\r\n};\r\n\r\n"), std::string::npos);
    EXPECT_NE(text.find("lnd{\r\n\ttim=600;\r\n\tdat=12,0;\r\n\tgen=4660,22136;\r\n};\r\n\r\n"), std::string::npos);
    EXPECT_EQ(error_list_get().error_count, 0);
}

namespace {
int grants_left = 0;
// Grants the first grants_left requests and refuses the rest. The count goes on falling below
// zero, so once a request is refused, later ones are too until a test sets it again.
void* counted_allocate(std::size_t bytes) { return grants_left-- > 0 ? ::operator new(bytes) : nullptr; }
void counted_release(void* block) { ::operator delete(block); }
const engine_allocator counted{counted_allocate, counted_release};
}  // namespace

TEST_F(World, WriterOutOfMemory) {
    // Thirty beings make a text longer than the first block, which the size check at the end
    // confirms; with a shorter text the buffer would never have to grow.
    fill(30);
    std::uint32_t length = 99;
    engine_alloc_set(&counted);
    grants_left = 0;
    EXPECT_EQ(sim_file_write(*g, length), nullptr);

    // The first block only: the text stops where the buffer would grow, the
    // failure is reported, and what was written is a prefix of the whole file.
    grants_left = 1;
    std::uint8_t* block = sim_file_write(*g, length);
    // A failed ASSERT leaves the test at once, so the null check waits until the default allocator
    // is back; otherwise later tests would run with the counted one. Until then the text is built
    // from the block only if there is one.
    const std::string cut = block ? text_of(block, length) : std::string();
    engine_release(block);  // with the allocator that made it
    engine_alloc_set(nullptr);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(length, 2047u);
    ASSERT_GE(error_list_get().error_count, 1);
    EXPECT_STREQ(error_list_get().error_lines[0], "Attempted file overwrite");

    // The world has not changed since the cut run, so the two texts can be compared byte for byte.
    block = sim_file_write(*g, length);
    ASSERT_NE(block, nullptr);
    const std::string whole = text_of(block, length);
    engine_release(block);
    EXPECT_GT(whole.size(), 2047u);
    EXPECT_EQ(whole.substr(0, cut.size()), cut);
}
