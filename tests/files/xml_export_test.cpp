// The XML export: the whole document against a golden file, the scaled
// values and state lines of one being, the empty world and unknown parts.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "files/xml_export.h"
#include "world_fixture.h"

namespace {

// Writes a single being element into its own buffer, without the document around it. `today` is
// the day from which the age is counted.
std::string being_part(const being& b, std::uint16_t today) {
    byte_buffer buffer;
    EXPECT_TRUE(buffer_make(buffer, 2048));
    xml_write_part(buffer, &b, xml_part_being, today);
    std::string text = text_of(buffer.data, buffer.length);
    buffer_release(buffer);
    return text;
}

// Copies the exported block into a string and releases it, so callers have no memory to look
// after.
std::string exported(const sim_group& g) {
    std::uint32_t length = 0;
    std::uint8_t* block = xml_export(g, length);
    EXPECT_NE(block, nullptr);
    std::string text = text_of(block, length);
    engine_release(block);
    return text;
}

}  // namespace

TEST_F(World, DocumentIsExact) {
    *g->land = land_state{};
    // Same clock, date and genetics as the land in the simulation file test.
    g->land->time = 600;
    g->land->date[0] = 12;
    g->land->genetics[0] = 4660;
    g->land->genetics[1] = 22136;
    // The same two beings as the simulation file's golden file.
    const std::string tvl_path = std::string(TARVOLEN_TEST_DATA) + "/files/two_beings.tvl";
    std::ifstream tvl(tvl_path, std::ios::binary);
    std::string tvl_text((std::istreambuf_iterator<char>(tvl)), std::istreambuf_iterator<char>());
    // A failed read would leave the wrong beings in place and make the comparison below
    // meaningless, so the test stops here.
    ASSERT_EQ(read_text(*g, tvl_text), 0);
    // The states are set after the read, so the state lines in the document don't depend on what
    // the reader leaves there.
    g->beings[0].state = state_awake | state_moving | state_speaking;
    g->beings[1].state = 0;

    std::ifstream in(std::string(TARVOLEN_TEST_DATA) + "/files/two_beings.xml", std::ios::binary);
    const std::string expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(exported(*g), expected);

    // Without beings: declaration, root, landscape and closing line only.
    g->number_beings = 0;
    // Everything before the first being element, plus the closing line, is what an empty world
    // must give.
    const std::size_t first_being = expected.find("\t<being");
    EXPECT_EQ(exported(*g), expected.substr(0, first_being) + "</simulation>\r\n");
}

TEST(XmlExport, ScaledValuesOfABeing) {
    being b{};
    b.location_x = 12345;
    b.location_y = 16383;
    b.facing = 64;
    b.speed = 39;
    b.energy = 3840;
    b.genetics = 3;
    // A birth date later than today means the calendar has wrapped at 36400 days: 364 - 36000 +
    // 36400 = 764 days, and 764 / 364 gives an age of 2.09.
    b.date_of_birth = 36000;
    // 49 is 1 + 16 + 32, which gives the awake, moving and speaking lines.
    b.state = 49;
    const std::string text = being_part(b, 364);
    EXPECT_EQ(text,
              "\t<being id=\"3\">\r\n"
              "\t\t<location x=\"9644.53\" y=\"12799.21\"/>\r\n"
              "\t\t<velocity facing=\"90.00\" speed=\"1828.12\"/>\r\n"
              "\t\t<sex>female</sex>\r\n"
              "\t\t<energy>100.00</energy>\r\n"
              "\t\t<age>2.09</age>\r\n"
              "\t\t<state>awake</state>\r\n"
              "\t\t<state>moving</state>\r\n"
              "\t\t<state>speaking</state>\r\n"
              "\t</being>\r\n"
              "\r\n");

    struct line_case {
        std::uint8_t facing, speed;
        std::uint16_t energy, genetics, date_of_birth;
        std::uint8_t state;
        std::uint16_t today;
        const char* line;
    };
    // Values are cut to two decimals: a speed of 1 is 375 / 8 = 46.875 and prints as 46.87. From
    // day 100 to day 464 is 364 days, one full year. State 0 prints asleep, but 128 prints no
    // state line at all: the top bit has no name, yet the state is not zero.
    const line_case cases[] = {
        {1, 1, 0, 0, 0, 0, 0, "<velocity facing=\"1.40\" speed=\"46.87\"/>"},
        {0, 0, 1, 0, 0, 0, 0, "<energy>0.02</energy>"},
        {0, 0, 3855, 0, 0, 0, 0, "<energy>100.39</energy>"},
        {0, 0, 0, 0, 100, 0, 100, "<age>0.00</age>"},
        {0, 0, 0, 0, 100, 0, 464, "<age>1.00</age>"},
        {0, 0, 0, 2, 0, 0, 0, "<sex>male</sex>"},
        {0, 0, 0, 0, 0, 0, 0, "<age>0.00</age>\r\n\t\t<state>asleep</state>\r\n\t</being>"},
        {0, 0, 0, 0, 0, 2 | 128, 0, "<age>0.00</age>\r\n\t\t<state>hungry</state>\r\n\t</being>"},
        {0, 0, 0, 0, 0, 128, 0, "<age>0.00</age>\r\n\t</being>"},
        {0, 0, 0, 0, 0, 127, 0,
         "<age>0.00</age>\r\n\t\t<state>awake</state>\r\n\t\t<state>hungry</state>\r\n\t\t<state>swimming</state>"
         "\r\n\t\t<state>eating</state>\r\n\t\t<state>moving</state>\r\n\t\t<state>speaking</state>"
         "\r\n\t\t<state>reproducing</state>\r\n\t</being>"},
    };
    for (const auto& c : cases) {
        // Starts from a cleared being, so fields a case leaves at 0 add nothing unexpected.
        being one{};
        one.facing = c.facing, one.speed = c.speed, one.energy = c.energy, one.genetics = c.genetics;
        one.date_of_birth = c.date_of_birth, one.state = c.state;
        // Looks for a fragment, not the whole text. The state cases run from the age line to the
        // closing tag, so an extra or missing state line between them fails too.
        EXPECT_NE(being_part(one, c.today).find(c.line), std::string::npos) << c.line;
    }
}

TEST(XmlExport, OtherPartsAppendNothing) {
    byte_buffer buffer;
    ASSERT_TRUE(buffer_make(buffer, 64));
    // Numbers below, just above and far above the known parts must leave the buffer untouched. No
    // record is passed, so an unknown part must not read one.
    for (std::int32_t part : {-1, 5, 255}) xml_write_part(buffer, nullptr, part, 0);
    EXPECT_EQ(buffer.length, 0u);
    // The closing line needs no record either, and shows that the buffer still works after the
    // unknown parts.
    xml_write_part(buffer, nullptr, xml_part_closing, 0);
    EXPECT_EQ(text_of(buffer.data, buffer.length), "</simulation>\r\n");
    buffer_release(buffer);
}
